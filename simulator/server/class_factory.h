// The simulator's class object: it makes server objects for the running
// application. As an application started for automation does, that one lives
// while some client holds one of its objects; a client that comes after the
// last one let go, or after "Quit", starts a new one with the demo variables.
#pragma once

#include <memory>

#include "application/application.h"
#include "application/recursive_lock.h"
#include "platform/automation.h"
#include "platform/class_factory.h"

namespace vardelon::simulator {

// Makes a server object of the running application, starting one if none runs.
class RunningApplication {
 public:
  HRESULT operator()(REFIID riid, void** object);

  // True while a client holds a server object.
  bool held();
  // True once a client has called "Quit" and none has started the
  // application again since.
  bool quit();

 private:
  std::shared_ptr<Application> current();

  RecursiveLock mutex_;
  std::weak_ptr<Application> application_;
};

using ClassFactory = automation::ClassFactory<RunningApplication>;

// The one class object of the process; it lives as long as the module.
ClassFactory& classObject();

// True while a client holds a server object or a lock on the server, when
// the module must stay loaded.
bool inUse();

}  // namespace vardelon::simulator
