#include "convert/java_to_variant.h"

#include "convert/element_types.h"
#include "convert/java_classes.h"
#include "convert/matrix_block.h"
#include "link/diagnostic.h"
#include "link/local_ref.h"
#include "link/text.h"
#include "platform/holders.h"

namespace vardelon {
namespace {

VARIANT variantOfType(VARTYPE tag) {
  VARIANT result;
  VariantInit(&result);
  V_VT(&result) = tag;
  return result;
}

// A null array, like a null row of an array of arrays, counts as empty.
jsize lengthOf(JNIEnv* env, jarray array) {
  return array != nullptr ? env->GetArrayLength(array) : 0;
}

// A new matrix of `rows` x `columns` zeros; VT_EMPTY after a diagnostic when
// no such SAFEARRAY can be had.
VARIANT createMatrix(jsize rows, jsize columns, VARTYPE elementType) {
  SAFEARRAYBOUND bounds[] = {{static_cast<ULONG>(rows), 0}, {static_cast<ULONG>(columns), 0}};
  unique_safearray array(SafeArrayCreate(elementType, 2, bounds));
  // Some platforms size the block with 32-bit arithmetic and would hand back
  // one that wrapped around.
  if (!array || !matrixFits(rows, columns, SafeArrayGetElemsize(array.get()))) {
    reportDiagnostic("Cannot create an OLE array of %d x %d elements\n", static_cast<int>(rows),
                     static_cast<int>(columns));
    return variantOfType(VT_EMPTY);
  }
  VARIANT result = variantOfType(VT_ARRAY | elementType);
  V_ARRAY(&result) = array.release();
  return result;
}

jsize columnsOf(SAFEARRAY* matrix) {
  LONG upper = -1;
  SafeArrayGetUBound(matrix, 2, &upper);
  return upper + 1;
}

// Copies each row to its run of the locked block. False when a row is longer
// than the matrix is wide (after a diagnostic) or when JNI fails (with the
// Java exception pending).
bool copyRows(JNIEnv* env, const ElementType& type, jobjectArray rows, SAFEARRAY* matrix) {
  const jsize columns = columnsOf(matrix);
  const LockedMatrix block(matrix, columns, type.width);
  const jsize count = env->GetArrayLength(rows);
  for (jsize i = 0; i < count; ++i) {
    const local_ref row(env, static_cast<jarray>(env->GetObjectArrayElement(rows, i)));
    if (!row && env->ExceptionCheck()) return false;
    const jsize length = lengthOf(env, row.get());
    if (length > columns) {
      reportDiagnostic("Row %d of a Java matrix has %d elements, more than the %d of row 0\n",
                       static_cast<int>(i), static_cast<int>(length), static_cast<int>(columns));
      return false;
    }
    // A shorter row leaves the rest of its run zero.
    if (length > 0) type.rowToRun(env, row.get(), length, block.row(i));
  }
  return true;
}

// A built value, or nothing when it could not be built.
using Built = std::optional<unique_variant>;

Built wrapperToVariant(JNIEnv* env, const ElementType& type, const ElementClasses& classes,
                       jobject value) {
  unique_variant result(variantOfType(type.tag));
  type.unbox(env, value, classes.accessor, *result);
  // The accessor cannot throw, but JNI wants its outcome looked at.
  if (env->ExceptionCheck()) return std::nullopt;
  return result;
}

Built rowToVariant(JNIEnv* env, const ElementType& type, const ElementClasses&, jobject value) {
  const auto row = static_cast<jarray>(value);
  unique_variant result(newRowMatrix(env, row, type.tag));
  if (result.type() == VT_EMPTY) return std::nullopt;
  const jsize length = env->GetArrayLength(row);
  const LockedMatrix block(V_ARRAY(result.get()), length, type.width);
  type.rowToRun(env, row, length, block.row(0));
  return result;
}

// A row longer than row 0 refuses the value: VT_EMPTY.
Built matrixToVariant(JNIEnv* env, const ElementType& type, const ElementClasses&, jobject value) {
  const auto rows = static_cast<jobjectArray>(value);
  unique_variant result(newMatrix(env, rows, type.tag));
  if (result.type() == VT_EMPTY) return std::nullopt;
  if (!copyRows(env, type, rows, V_ARRAY(result.get()))) {
    if (env->ExceptionCheck()) return std::nullopt;
    return unique_variant();
  }
  return result;
}

Built textToVariant(JNIEnv* env, jobject value) {
  BSTR text = javaStringToWholeBstr(env, static_cast<jstring>(value));
  if (text == nullptr) return std::nullopt;
  unique_variant result(variantOfType(VT_BSTR));
  V_BSTR(result.get()) = text;
  return result;
}

// The forms in which each element type is recognised, in the order they are
// tested: its wrapper, its one-dimensional array, its array of arrays.
struct Form {
  jclass ElementClasses::*javaClass;
  Built (*convert)(JNIEnv* env, const ElementType& type, const ElementClasses& classes,
                   jobject value);
};

constexpr Form kForms[] = {
    {&ElementClasses::wrapper, wrapperToVariant},
    {&ElementClasses::row, rowToVariant},
    {&ElementClasses::matrix, matrixToVariant},
};

}  // namespace

std::optional<unique_variant> javaToVariant(JNIEnv* env, jobject value) {
  if (value == nullptr) return unique_variant(variantOfType(VT_NULL));
  const JavaClasses* classes = JavaClasses::get(env);
  if (classes == nullptr) return std::nullopt;
  for (const ElementType& type : elementTypes()) {
    const ElementClasses& own = classes->of(type);
    for (const Form& form : kForms) {
      if (env->IsInstanceOf(value, own.*form.javaClass)) return form.convert(env, type, own, value);
    }
  }
  if (env->IsInstanceOf(value, classes->string())) return textToVariant(env, value);
  reportDiagnostic("Unrecognized Java object class\n");
  return unique_variant();
}

VARIANT newRowMatrix(JNIEnv* env, jarray array, VARTYPE elementType) {
  const jsize length = lengthOf(env, array);
  return createMatrix(length > 0 ? 1 : 0, length, elementType);
}

VARIANT newMatrix(JNIEnv* env, jobjectArray array, VARTYPE elementType) {
  const jsize rows = lengthOf(env, array);
  const local_ref first(
      env, rows > 0 ? static_cast<jarray>(env->GetObjectArrayElement(array, 0)) : nullptr);
  if (!first && env->ExceptionCheck()) return variantOfType(VT_EMPTY);
  return createMatrix(rows, lengthOf(env, first.get()), elementType);
}

}  // namespace vardelon
