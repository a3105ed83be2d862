/*
 * RunningApplication keeps only a weak pointer to the application, and each server object holds a
 * shared one, so the application lives while any object does. current() reuses it only if it is
 * still running, checked under its own lock; otherwise it starts a new one. held() and quit() read
 * the same pointer for the server's checks on when it may stop.
 */
#include "server/class_factory.h"

#include <mutex>

#include "server/server_object.h"

namespace vardelon::simulator {

std::shared_ptr<Application> RunningApplication::current() {
  std::scoped_lock lock(mutex_);
  if (std::shared_ptr<Application> running = application_.lock()) {
    std::scoped_lock applicationLock(running->mutex());
    if (running->running()) return running;
  }
  auto started = std::make_shared<Application>();
  application_ = started;
  return started;
}

HRESULT RunningApplication::operator()(REFIID riid, void** object) {
  auto* server = new ServerObject(current());
  const HRESULT hr = server->QueryInterface(riid, object);
  server->Release();  // the query's reference, if any, is the caller's
  return hr;
}

bool RunningApplication::quit() {
  std::scoped_lock lock(mutex_);
  const std::shared_ptr<Application> last = application_.lock();
  // With no application held there is nothing that has quit, so the answer is false.
  if (!last) return false;
  std::scoped_lock applicationLock(last->mutex());
  return !last->running();
}

bool RunningApplication::held() {
  std::scoped_lock lock(mutex_);
  return !application_.expired();
}

ClassFactory& classObject() {
  static ClassFactory factory;
  return factory;
}

bool inUse() {
  ClassFactory& factory = classObject();
  // Server objects and LockServer's counts both keep the module in use.
  return factory.held() || factory.locks() > 0;
}

}  // namespace vardelon::simulator
