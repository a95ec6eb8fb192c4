#pragma once
// <coroutine>, also where the standard library has it only as <experimental/coroutine> (libc++
// before 14, which the web build uses; its compiler looks for the types there).

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
