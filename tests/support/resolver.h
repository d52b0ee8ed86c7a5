// A name resolver of the test's own, installed for the lifetime of the object, so that no
// test asks the machine's real name server. It knows the names it is told; any other name has
// no address, at once. A name marked as hanging is never answered until release() (or the end
// of the object): the look-up of a resolver that does not respond.
#pragma once

#include "platform/hostip.h"

#include <QHash>
#include <condition_variable>
#include <memory>
#include <mutex>

class TestResolver {
  public:
    TestResolver() : state_(std::make_shared<State>()) {
        previous_ = setHostResolver([state = state_](const QString &name) {
            std::unique_lock lock(state->lock);
            ++state->calls[name];
            state->wake.notify_all();
            state->wake.wait(lock,
                             [&] { return state->released || !state->hanging.contains(name); });
            return state->addresses.value(name);
        });
    }
    ~TestResolver() {
        release();
        setHostResolver(previous_);
    }
    TestResolver(const TestResolver &) = delete;
    TestResolver &operator=(const TestResolver &) = delete;

    void add(const QString &name, const QStringList &addresses) {
        std::lock_guard lock(state_->lock);
        state_->addresses.insert(name, addresses);
    }
    void hang(const QString &name) {
        std::lock_guard lock(state_->lock);
        state_->hanging.insert(name, true);
    }
    // Answers every hanging look-up (with the addresses the name has, if any).
    void release() {
        std::lock_guard lock(state_->lock);
        state_->released = true;
        state_->wake.notify_all();
    }
    // How many times `name` was looked up.
    int calls(const QString &name) const {
        std::lock_guard lock(state_->lock);
        return state_->calls.value(name);
    }

  private:
    // Shared with look-up threads, which may end after this object.
    struct State {
        mutable std::mutex lock;
        std::condition_variable wake;
        QHash<QString, QStringList> addresses;
        QHash<QString, bool> hanging;
        QHash<QString, int> calls;
        bool released = false;
    };
    std::shared_ptr<State> state_;
    HostResolver previous_;
};
