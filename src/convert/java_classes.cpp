#include "convert/java_classes.h"

#include <atomic>
#include <memory>

#include "link/local_ref.h"

namespace vardelon {
namespace {

// The classes are the bootstrap loader's, which are never unloaded: global
// references to them, and their method IDs, stay valid for the life of the
// process, on every thread. The table published is kept to the end.
std::atomic<const JavaClasses*> published{nullptr};

}  // namespace

// Fills a table of its own. The global references it made are deleted again
// unless the table is kept, so that a lookup that fails, or that another
// thread's lookup beat, leaves nothing behind.
class ClassLookup {
 public:
  explicit ClassLookup(JNIEnv* env) : env_(env) {}
  ClassLookup(const ClassLookup&) = delete;
  ClassLookup& operator=(const ClassLookup&) = delete;
  ~ClassLookup() {
    if (table_) forget();
  }

  // False, with the Java exception pending, when a lookup fails.
  bool fill() {
    for (const ElementType& type : elementTypes()) {
      if (!fill(table_->elements_[&type - elementTypes().data()], type)) return false;
    }
    return (table_->string_ = global("java/lang/String")) != nullptr &&
           (table_->object_ = global("java/lang/Object")) != nullptr;
  }

  const JavaClasses* table() const { return table_.get(); }
  // Hands the table to the process, for good.
  const JavaClasses* keep() { return table_.release(); }

 private:
  bool fill(ElementClasses& classes, const ElementType& type) {
    return (classes.wrapper = global(type.wrapperClass)) != nullptr &&
           (classes.constructor = env_->GetMethodID(classes.wrapper, "<init>",
                                                    type.constructorSignature)) != nullptr &&
           (classes.accessor = env_->GetMethodID(classes.wrapper, type.accessorName,
                                                 type.accessorSignature)) != nullptr &&
           (classes.row = global(type.rowClass)) != nullptr &&
           (classes.matrix = global(type.matrixClass)) != nullptr;
  }

  jclass global(const char* name) {
    const local_ref found(env_, env_->FindClass(name));
    if (!found) return nullptr;
    auto reference = static_cast<jclass>(env_->NewGlobalRef(found.get()));
    // A JVM may tell that it has no room for one more by the null alone;
    // the caller's failure then still comes with an exception.
    if (reference == nullptr && !env_->ExceptionCheck()) {
      const local_ref error(env_, env_->FindClass("java/lang/OutOfMemoryError"));
      if (error) env_->ThrowNew(error.get(), "no room for a global reference");
    }
    return reference;
  }

  void forget() {
    for (const ElementClasses& classes : table_->elements_) {
      for (jclass made : {classes.wrapper, classes.row, classes.matrix}) release(made);
    }
    release(table_->string_);
    release(table_->object_);
  }

  void release(jclass reference) {
    if (reference != nullptr) env_->DeleteGlobalRef(reference);
  }

  JNIEnv* env_;
  std::unique_ptr<JavaClasses> table_ = std::make_unique<JavaClasses>();
};

const JavaClasses* JavaClasses::get(JNIEnv* env) {
  const JavaClasses* classes = published.load(std::memory_order_acquire);
  if (classes != nullptr) return classes;
  ClassLookup lookup(env);
  if (!lookup.fill()) return nullptr;
  // Of threads that looked up at the same time, the first to publish its
  // table serves them all.
  if (published.compare_exchange_strong(classes, lookup.table(), std::memory_order_acq_rel,
                                        std::memory_order_acquire)) {
    return lookup.keep();
  }
  return classes;
}

const ElementClasses& JavaClasses::of(const ElementType& type) const {
  return elements_[&type - elementTypes().data()];
}

}  // namespace vardelon
