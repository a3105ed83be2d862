// The simulated application behind the automation members.
#include "application/application.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "language/model_file.h"
#include "variant_text.h"

namespace vardelon::simulator {
namespace {

using vardelon::testing::variantText;

// Shows a variable the way variantText does, as type then value, or as "(none)" when the table has
// no such name, so tests can assert that a variable was never created.
std::string valueOf(const VariableTable& table, std::u16string_view name) {
  const Value* value = table.find(name);
  return value == nullptr ? "(none)" : variantText(value->get());
}

// LastError is an engine variable that holds the text of the last failure, or empty text after a
// success.
std::string lastError(const Application& application) {
  return valueOf(application.engine(), u"LastError");
}

TEST(Application, StartsWithTheDemoVariables) {
  Application application;
  // Instance 1 holds the demo variables from the start, and names() lists them in their numbering
  // order.
  const VariableTable& demo = application.instance(1);
  EXPECT_EQ(demo.names(),
            (std::vector<std::u16string>{u"Speed", u"Count", u"Label", u"Grid", u"Enabled"}));
  EXPECT_EQ(valueOf(demo, u"Speed"), "R8 12.5");
  EXPECT_EQ(valueOf(demo, u"Count"), "I4 42");
  EXPECT_EQ(valueOf(demo, u"Label"), "BSTR \"Vardelon demo\"");
  // The bounds read as rows, then columns: two rows of three give the six elements.
  EXPECT_EQ(valueOf(demo, u"Grid"), "ARRAY R8 [0:2][0:3] {1, 2, 3, 4, 5, 6}");
  EXPECT_EQ(valueOf(demo, u"Enabled"), "BOOL -1");
  EXPECT_EQ(application.engine().names(),
            (std::vector<std::u16string>{u"Time", u"StepSize", u"Solver", u"LastError",
                                         u"WindowState", u"Visible", u"ChangeNotifications"}));
  EXPECT_EQ(valueOf(application.engine(), u"StepSize"), "R8 0.01");
  EXPECT_EQ(lastError(application), "BSTR \"\"");
  EXPECT_TRUE(application.running());
}

TEST(Application, NumbersVariablesInTheOrderTheyWereFirstSet) {
  Application application;
  // Setting b, then a, then b again numbers b as 0 and a as 1. The second set of b changes its
  // value to 3 but keeps its number.
  ASSERT_EQ(application.execute("set 5 b 1\nset 5 a 2\nset 5 b 3"), S_OK);
  const VariableTable& table = application.instance(5);
  EXPECT_EQ(table.names(), (std::vector<std::u16string>{u"b", u"a"}));
  EXPECT_EQ(variantText(table.find(0)->get()), "I4 3");
  EXPECT_EQ(variantText(table.find(1)->get()), "I4 2");
  // A number past the last variable and a negative number both find nothing.
  EXPECT_EQ(table.find(2), nullptr);
  EXPECT_EQ(table.find(-1), nullptr);
}

TEST(Application, InstancesNeverWrittenAreEmpty) {
  const Application application;
  // A const Application can be asked for any instance, whether in use or not and including
  // negative numbers.
  EXPECT_EQ(application.instance(0).size(), 0u);
  EXPECT_EQ(application.instance(-7).size(), 0u);
}

// Formats the last failure as its code in hexadecimal followed by its description, giving "0x0 "
// after a success.
std::string failure(const Application& application) {
  std::ostringstream text;
  text << "0x" << std::hex << static_cast<ULONG>(application.lastFailure().code) << " "
       << application.lastFailure().description;
  return text.str();
}

TEST(Application, ScriptWithAFaultChangesNothing) {
  Application application;
  EXPECT_EQ(application.execute("set 1 Speed 99\nuvo Fresh 1\nset 1 Fresh nope"), DISP_E_EXCEPTION);
  EXPECT_EQ(valueOf(application.instance(1), u"Speed"), "R8 12.5");
  EXPECT_EQ(valueOf(application.engine(), u"Fresh"), "(none)");
  EXPECT_EQ(failure(application), "0x80070057 line 3: expected a value, found \"nope\"");
  EXPECT_EQ(lastError(application), "BSTR \"line 3: expected a value, found \\u0022nope\\u0022\"");

  // A later success clears both LastError and the failure record.
  EXPECT_EQ(application.execute("uvo Time 1.5"), S_OK);
  EXPECT_EQ(valueOf(application.engine(), u"Time"), "R8 1.5");
  EXPECT_EQ(lastError(application), "BSTR \"\"");
  EXPECT_EQ(failure(application), "0x0 ");
}

class ApplicationModels : public ::testing::Test {
 protected:
  std::filesystem::path writeFile(std::string_view name, std::string_view text) {
    std::filesystem::path file = folder_ / name;
    // Binary mode writes the text byte for byte, with no line-ending translation.
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }

  // Opens the model, failing the test when it does not load.
  LONG open(const std::filesystem::path& file) {
    LONG instance = 0;
    // The failure text is printed only when the open does not return S_OK.
    EXPECT_EQ(application_.open(file, &instance), S_OK) << failure(application_);
    return instance;
  }

  void TearDown() override { std::filesystem::remove_all(folder_); }

  // One folder per process under the test temp directory, created for each test and removed with
  // all its files by TearDown.
  std::filesystem::path folder_ = [] {
    auto folder = std::filesystem::path(::testing::TempDir()) /
                  ("simulator-models-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return folder;
  }();
  Application application_;
};

// A new instance takes the highest number in use plus one. With instance 1 in use that gives 2,
// then 3; after instances 40 and -70 are written it gives 41, and the lower -70 does not matter.
TEST_F(ApplicationModels, OpenLoadsEachModelIntoANewInstanceAboveTheHighestInUse) {
  const std::filesystem::path model = writeFile("a.model", "var x 1\nvar y \"why\"\n");
  EXPECT_EQ(open(model), 2) << "the demo instance 1 is in use";
  EXPECT_EQ(open(model), 3);
  ASSERT_EQ(application_.execute("set 40 z 1\nset -70 z 1"), S_OK);
  EXPECT_EQ(open(model), 41);

  EXPECT_EQ(application_.instance(41).names(), (std::vector<std::u16string>{u"x", u"y"}));
  EXPECT_EQ(valueOf(application_.instance(41), u"y"), "BSTR \"why\"");
  EXPECT_EQ(application_.instance(40).names(), (std::vector<std::u16string>{u"z"}));
  // A model holding only a comment still takes 42, so the next open gets 43.
  EXPECT_EQ(open(writeFile("empty.model", "# nothing yet\n")), 42);
  EXPECT_EQ(open(model), 43) << "an empty model still takes its number";
}

TEST_F(ApplicationModels, OpenAlsoRunsTheModelsOtherStatements) {
  // The model's var lines fill the new instance in order, while its set and uvo lines change
  // instance 1 and the engine.
  const LONG instance =
      open(writeFile("m.model", "var own 1\nset 1 Speed 2.5\nuvo Solver \"rk4\"\nvar more 2\n"));
  EXPECT_EQ(application_.instance(instance).names(),
            (std::vector<std::u16string>{u"own", u"more"}));
  EXPECT_EQ(valueOf(application_.instance(1), u"Speed"), "R8 2.5");
  EXPECT_EQ(valueOf(application_.engine(), u"Solver"), "BSTR \"rk4\"");
  EXPECT_EQ(lastError(application_), "BSTR \"\"");
}

TEST_F(ApplicationModels, OpenRefusesWhenNoHigherInstanceNumberIsLeft) {
  // With 2147483647 in use, no LONG is higher, so open has to refuse.
  ASSERT_EQ(application_.execute("set 2147483647 top 1"), S_OK);
  LONG instance = -5;
  EXPECT_EQ(application_.open(writeFile("m.model", "var x 1\nuvo Loaded 1\n"), &instance),
            DISP_E_EXCEPTION);
  // The out parameter keeps its old value, and the model's uvo line is not applied.
  EXPECT_EQ(instance, -5);
  EXPECT_EQ(failure(application_),
            "0x80070057 instance 2147483647 is in use, and a new instance needs a higher number");
  EXPECT_EQ(valueOf(application_.engine(), u"Loaded"), "(none)");
}

TEST_F(ApplicationModels, FilesThatCannotBeLoadedOpenNoInstanceAndChangeNothing) {
  const std::string folder = folder_.string();
  const std::filesystem::path faulty = writeFile("faulty.model", "var a 1\nuvo Touched 1\nvar b\n");
  const std::filesystem::path secret = writeFile("secret", "root:*:19000:0:99999:7:::\n");
  const std::filesystem::path commented =
      writeFile("commented.conf", "# settings\n\nPort 22 # ssh\nvar a 1\n");
  const std::filesystem::path large = writeFile("large.model", "");
  // One byte over kLargestModelFile is enough for the size refusal, whatever the content.
  std::filesystem::resize_file(large, kLargestModelFile + 1);
  struct Case {
    int line;
    std::filesystem::path file;
    std::string failure;
  };
  // Each row records its own line, so that SCOPED_TRACE can point to a failing row.
  const Case cases[] = {
      {__LINE__, folder_ / "missing.model", "0x80070002 cannot read " + folder + "/missing.model"},
      {__LINE__, folder_, "0x80070002 cannot read " + folder},
      {__LINE__, faulty, "0x80070057 " + folder + "/faulty.model: line 3: expected a value"},
      {__LINE__, secret,
       "0x80070057 " + folder + "/secret is not a model file (line 1 is not a statement)"},
      {__LINE__, commented,
       "0x80070057 " + folder + "/commented.conf is not a model file (line 3 is not a statement)"},
      {__LINE__, large, "0x800700df " + folder + "/large.model is larger than 16 MiB"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(::testing::Message() << "row at line " << row.line);
    LONG instance = -5;
    EXPECT_EQ(application_.open(row.file, &instance), DISP_E_EXCEPTION);
    EXPECT_EQ(instance, -5);
    EXPECT_EQ(failure(application_), row.failure);
    // substr(11) drops the "0x", the eight hex digits and the space, so LastError should hold just
    // the description.
    EXPECT_EQ(lastError(application_), "BSTR \"" + row.failure.substr(11) + "\"");
  }
  // The faulty model's earlier uvo line was never applied, and none of the failed opens used up
  // instance 2.
  EXPECT_EQ(valueOf(application_.engine(), u"Touched"), "(none)");
  EXPECT_EQ(open(writeFile("good.model", "var a 1\n")), 2) << "no number was used up";
}

TEST_F(ApplicationModels, ReloadReplacesAllTheInstancesVariables) {
  const std::filesystem::path file = writeFile("m.model", "var a 1\nvar b 2\n");
  const LONG instance = open(file);
  // Changes a loaded variable and adds a new one, to show that reload drops both.
  ASSERT_EQ(application_.execute("set " + std::to_string(instance) + " a 50\nset " +
                                 std::to_string(instance) + " added 3"),
            S_OK);
  // Rewrites the same path, because reload reads the file the instance was opened from.
  writeFile("m.model", "var b int:[[5]]\nvar d \"new\"\n");

  EXPECT_EQ(application_.reload(instance), S_OK);
  const VariableTable& table = application_.instance(instance);
  EXPECT_EQ(table.names(), (std::vector<std::u16string>{u"b", u"d"}));
  // int:[[5]] gives one row of one I4 column.
  EXPECT_EQ(valueOf(table, u"b"), "ARRAY I4 [0:1][0:1] {5}");
  EXPECT_EQ(valueOf(table, u"d"), "BSTR \"new\"");
  // Reload keeps the instance's number, so the next open lands just above it.
  EXPECT_EQ(open(writeFile("other.model", "")), instance + 1);
}

TEST_F(ApplicationModels, ReloadOfAFaultyOrMissingFileChangesNothing) {
  const std::string folder = folder_.string();
  const std::filesystem::path file = writeFile("m.model", "var a 1\n");
  const LONG instance = open(file);

  writeFile("m.model", "var a 2\nuvo Touched 1\nvar b byte:300\n");
  EXPECT_EQ(application_.reload(instance), DISP_E_EXCEPTION);
  EXPECT_EQ(failure(application_), "0x80070057 " + folder +
                                       "/m.model: line 3: \"300\" is out of range for byte "
                                       "(-128 to 127)");
  std::filesystem::remove(file);
  EXPECT_EQ(application_.reload(instance), DISP_E_EXCEPTION);
  EXPECT_EQ(failure(application_), "0x80070002 cannot read " + folder + "/m.model");
  EXPECT_EQ(application_.instance(instance).names(), (std::vector<std::u16string>{u"a"}));
  EXPECT_EQ(valueOf(application_.instance(instance), u"a"), "I4 1");
  EXPECT_EQ(valueOf(application_.engine(), u"Touched"), "(none)");

  writeFile("m.model", "var a 3\n");
  EXPECT_EQ(application_.reload(instance), S_OK) << "the instance keeps its file";
  EXPECT_EQ(valueOf(application_.instance(instance), u"a"), "I4 3");
}

TEST_F(ApplicationModels, ReloadOnlyInstancesLoadedFromAFile) {
  ASSERT_EQ(open(writeFile("m.model", "var a 1\n")), 2);
  // 0 was never used, 1 is the demo instance, 3 is past the one loaded, -1 is negative, and
  // 2147483647 is the largest LONG; none of them came from a file.
  for (LONG instance : {0, 1, 3, -1, 2147483647}) {
    const std::string why =
        "instance " + std::to_string(instance) + " was not loaded from a model file";
    EXPECT_EQ(application_.reload(instance), DISP_E_EXCEPTION) << instance;
    EXPECT_EQ(failure(application_), "0x80070057 " + why);
    EXPECT_EQ(lastError(application_), "BSTR \"" + why + "\"");
  }
}

// The example model that the documents and the console's tour open.
TEST_F(ApplicationModels, LoadsTheExampleModel) {
  // demo.model lies under VARDELON_EXAMPLES_DIR and loads into 2, because only the demo instance
  // is in use.
  const LONG instance = open(std::filesystem::path(VARDELON_EXAMPLES_DIR) / "demo.model");
  ASSERT_EQ(instance, 2);
  const VariableTable& demo = application_.instance(instance);
  struct Variable {
    std::u16string_view name;
    std::string value;
  };
  const Variable expected[] = {
      {u"Gear", "I1 -7"},
      {u"Teeth", "I2 1200"},
      {u"Steps", "I4 250000"},
      {u"Gain", "R4 0.75"},
      {u"Mass", "R8 1250.5"},
      {u"Running", "BOOL -1"},
      {u"Speed", "R8 12.5"},
      {u"Count", "I4 42"},
      {u"Title", "BSTR \"Pr\\u00FCfstand S\\u00FCd \\u2013 Motor 2, 20 \\u00B0C\""},
      {u"Note", "BSTR \"say \\u0022go\\u0022\\u0009then wait\\u000Asecond line\""},
      {u"Offsets", "ARRAY I1 [0:1][0:3] {-128, 0, 127}"},
      {u"Samples", "ARRAY I2 [0:3][0:2] {1, 2, 3, 4, 5, 6}"},
      {u"Counts", "ARRAY I4 [0:2][0:3] {1, 2, 3, 4, 5, 6}"},
      {u"Weights", "ARRAY R4 [0:2][0:2] {0.5, 0.25, 0.125, 1}"},
      {u"Positions", "ARRAY R8 [0:2][0:3] {1.5, -2.25, 3, 0, 0.001, 6.02e+23}"},
      {u"Mask", "ARRAY BOOL [0:2][0:2] {-1, 0, 0, -1}"},
      {u"Grid", "ARRAY R8 [0:2][0:2] {1, 2, 3, 4}"},
  };
  std::vector<std::u16string> names;
  // Builds the expected name order from the table, so one list checks both the values and their
  // numbering.
  for (const Variable& variable : expected) {
    names.emplace_back(variable.name);
    EXPECT_EQ(valueOf(demo, variable.name), variable.value);
  }
  EXPECT_EQ(demo.names(), names);
  // The test expects the engine's DemoModel to read "loaded" after the open.
  EXPECT_EQ(valueOf(application_.engine(), u"DemoModel"), "BSTR \"loaded\"");
}

TEST(Application, PublishesItsWindowState) {
  Application application;
  const VariableTable& engine = application.engine();
  EXPECT_EQ(valueOf(engine, u"WindowState"), "BSTR \"normal\"");
  // A new application starts with the window state normal and is not visible.
  EXPECT_EQ(valueOf(engine, u"Visible"), "BOOL 0");

  application.setWindowState(WindowState::maximized);
  EXPECT_EQ(valueOf(engine, u"WindowState"), "BSTR \"maximized\"");
  application.setWindowState(WindowState::minimized);
  EXPECT_EQ(valueOf(engine, u"WindowState"), "BSTR \"minimized\"");
  // show() makes the window visible without changing its window state.
  application.show();
  EXPECT_EQ(valueOf(engine, u"Visible"), "BOOL -1");
  EXPECT_EQ(valueOf(engine, u"WindowState"), "BSTR \"minimized\"");
  application.setWindowState(WindowState::normal);
  EXPECT_EQ(valueOf(engine, u"WindowState"), "BSTR \"normal\"");
}

TEST(Application, RecordsChangeNotificationRequests) {
  Application application;
  application.requestChangeNotification(1, u"Speed");
  application.requestChangeNotification(-4, u"Grüße");
  ASSERT_EQ(application.changeNotifications().size(), 2u);
  EXPECT_EQ(application.changeNotifications()[1].instance, -4);
  EXPECT_EQ(valueOf(application.engine(), u"ChangeNotifications"),
            "BSTR \"1 Speed\\u000A-4 Gr\\u00FC\\u00DFe\\u000A\"");
}

TEST(Application, QuitStopsIt) {
  Application application;
  application.quit();
  EXPECT_FALSE(application.running());
}

}  // namespace
}  // namespace vardelon::simulator
