// The C++ runtime reports its errors (a string too long, an index out of
// range, memory run out) through these functions. Its own versions build
// <stdexcept>'s exceptions, whose messages pull a second, reference-counted
// string type into the exe: a fifth of its size. These throw exceptions that
// carry the runtime's message as it is; everything that catches them catches
// std::exception.
#include <exception>
#include <new>
#include <typeinfo>

namespace {

class RuntimeError : public std::exception {
 public:
  explicit RuntimeError(const char* what) : what_(what) {}
  const char* what() const noexcept override { return what_; }

 private:
  const char* what_;  // the runtime's messages are literals
};

}  // namespace

namespace std {

void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_bad_cast() { throw bad_cast(); }
void __throw_bad_typeid() { throw bad_typeid(); }
void __throw_bad_exception() { throw bad_exception(); }
void __throw_logic_error(const char* what) { throw RuntimeError(what); }
void __throw_domain_error(const char* what) { throw RuntimeError(what); }
void __throw_invalid_argument(const char* what) { throw RuntimeError(what); }
void __throw_length_error(const char* what) { throw RuntimeError(what); }
void __throw_out_of_range(const char* what) { throw RuntimeError(what); }
void __throw_out_of_range_fmt(const char* format, ...) { throw RuntimeError(format); }
void __throw_runtime_error(const char* what) { throw RuntimeError(what); }
void __throw_range_error(const char* what) { throw RuntimeError(what); }
void __throw_overflow_error(const char* what) { throw RuntimeError(what); }
void __throw_underflow_error(const char* what) { throw RuntimeError(what); }

}  // namespace std
