// A scope guard for the recovery point's unwinds: runs `undo` when an
// unwind (memory ran out, Abort chosen) passes through the scope; a scope
// that ends normally does nothing.
#pragma once

#include <exception>
#include <utility>

namespace dvx {

template <typename Undo>
class OnUnwind {
public:
    explicit OnUnwind(Undo undo) : undo_(std::move(undo)), pending_(std::uncaught_exceptions()) {}
    ~OnUnwind() {
        if (std::uncaught_exceptions() > pending_) undo_();
    }
    OnUnwind(const OnUnwind&) = delete;
    OnUnwind& operator=(const OnUnwind&) = delete;

private:
    Undo undo_;
    int pending_;
};

}  // namespace dvx
