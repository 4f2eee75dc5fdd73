#pragma once

#include <QString>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace zk {

// One step that another subsystem fills: at most one filler, checked, so two subsystems never
// silently replace each other's work. Every step is required: the assembly names the empty ones
// (missing()), and an empty step does nothing (or returns the fallback).
template <class Signature>
class Slot;

template <class R, class... Args>
class Slot<R(Args...)> {
    struct Nothing {};

public:
    using Fallback = std::conditional_t<std::is_void_v<R>, Nothing, R>;

    explicit Slot(const char* name, Fallback fallback = {})
        : name_(name), fallback_(std::move(fallback)) {}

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
    bool missing() const { return !work_; }

private:
    const char* name_;
    [[no_unique_address]] Fallback fallback_;
    std::function<R(Args...)> work_;
};

}  // namespace zk
