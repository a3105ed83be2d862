/*
 * Chooses among four argument lists, so the instance number comes first whenever there is one and
 * the optional argument follows it.
 */
#include "variables/reader_call.h"

#include "link/arguments.h"

namespace vardelon {

HRESULT invokeReader(ServerCall& call, std::optional<jint> instance, const VARIANTARG* argument,
                     VARIANT* result) {
  if (instance && argument) return call.invoke({integerArgument(*instance), *argument}, result);
  if (instance) return call.invoke({integerArgument(*instance)}, result);
  if (argument) return call.invoke({*argument}, result);
  return call.invoke({}, result);
}

}  // namespace vardelon
