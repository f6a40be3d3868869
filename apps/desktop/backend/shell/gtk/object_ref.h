// One reference to a GObject, released when the holder goes away.
#pragma once

#include <glib-object.h>

#include <utility>

namespace tavorin::shell {

template <typename T>
class ObjectRef {
 public:
  ObjectRef() = default;
  // Takes over a reference the caller owns (a constructor's or getter's
  // "transfer full" result).
  static ObjectRef adopt(T* object) { return ObjectRef(object); }
  // Adds a reference of its own.
  static ObjectRef share(T* object) {
    return ObjectRef(object ? static_cast<T*>(g_object_ref(object)) : nullptr);
  }

  ObjectRef(ObjectRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ObjectRef& operator=(ObjectRef&& other) noexcept {
    if (this != &other) {
      reset();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  ObjectRef(const ObjectRef&) = delete;
  ObjectRef& operator=(const ObjectRef&) = delete;
  ~ObjectRef() { reset(); }

  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  void reset() {
    if (object_) g_object_unref(std::exchange(object_, nullptr));
  }
  // Hands the reference over to a callee that takes it ("transfer full").
  [[nodiscard]] T* release() { return std::exchange(object_, nullptr); }

 private:
  explicit ObjectRef(T* object) : object_(object) {}
  T* object_ = nullptr;
};

}  // namespace tavorin::shell
