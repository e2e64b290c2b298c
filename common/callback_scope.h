// Lets a transport thread learn that the object it called back was destroyed
// during the callback (its owner deleted it from there), so that the thread
// leaves at once without touching the object again.
//
// A scope lives on the calling thread's stack around one callback; the
// destructor of the object marks every scope of its own thread that called out
// for it. Scopes of other threads need no mark: the destructor joins those.
#pragma once

namespace KW {

class CallbackScope {
 public:
  explicit CallbackScope(const void* owner) : owner_(owner), outer_(innermost()) { innermost() = this; }
  ~CallbackScope() { innermost() = outer_; }
  CallbackScope(const CallbackScope&) = delete;
  CallbackScope& operator=(const CallbackScope&) = delete;

  bool ownerDestroyed() const { return destroyed_; }

  // From the owner's destructor.
  static void ownerDestroying(const void* owner) {
    for (CallbackScope* s = innermost(); s; s = s->outer_)
      if (s->owner_ == owner) s->destroyed_ = true;
  }

 private:
  static CallbackScope*& innermost() {
    static thread_local CallbackScope* scope = nullptr;
    return scope;
  }

  const void* owner_;
  CallbackScope* outer_;
  bool destroyed_ = false;
};

}  // namespace KW
