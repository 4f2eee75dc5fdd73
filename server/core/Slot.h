#pragma once

#include <QString>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace zk {

// Whether the server cannot work without a subsystem filling a step, or the subsystem that
// fills it is not part of the build yet.
enum class SlotNeed { Required, Optional };

// One step that another subsystem fills: at most one filler, checked, so two subsystems never
// silently replace each other's work. An empty step does nothing (or returns the fallback).
template <class Signature>
class Slot;

template <class R, class... Args>
class Slot<R(Args...)> {
    struct Nothing {};

public:
    using Fallback = std::conditional_t<std::is_void_v<R>, Nothing, R>;

    Slot(const char* name, SlotNeed need, Fallback fallback = {})
        : name_(name), need_(need), fallback_(std::move(fallback)) {}

    void fill(std::function<R(Args...)> work) {
        if (work_) {
            throw std::logic_error(std::string("the step ") + name_ + " is filled twice");
        }
        work_ = std::move(work);
    }

    R operator()(Args... args) const {
        if (!work_) {
            if constexpr (std::is_void_v<R>) {
                return;
            } else {
                return fallback_;
            }
        }
        return work_(std::forward<Args>(args)...);
    }

    const char* name() const { return name_; }
    bool filled() const { return bool(work_); }
    bool missing() const { return need_ == SlotNeed::Required && !work_; }

private:
    const char* name_;
    SlotNeed need_;
    [[no_unique_address]] Fallback fallback_;
    std::function<R(Args...)> work_;
};

}  // namespace zk
