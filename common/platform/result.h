// Errors as results: operations return a Status or a Result<T> instead of throwing.
// A failed Status carries a message meant for the user and an optional numeric code.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace qx {

struct Error {
    std::string message;
    int code = 0;
};

class Status {
public:
    Status() = default;
    Status(Error e) : error_(std::move(e)), ok_(false) {}  // NOLINT: implicit on purpose
    static Status Ok() { return {}; }
    static Status Fail(std::string message, int code = 0) { return Error{std::move(message), code}; }

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const Error& error() const { return error_; }
    const std::string& message() const { return error_.message; }

private:
    Error error_;
    bool ok_ = true;
};

template <class T>
class Result {
public:
    Result(T value) : v_(std::move(value)) {}  // NOLINT
    Result(Error e) : v_(std::move(e)) {}      // NOLINT
    static Result Fail(std::string message, int code = 0) { return Error{std::move(message), code}; }

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(v_); }
    const T& value() const { return std::get<0>(v_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const Error& error() const { return std::get<1>(v_); }
    const std::string& message() const { return error().message; }
    Status status() const { return ok() ? Status{} : Status{error()}; }

private:
    std::variant<T, Error> v_;
};

}  // namespace qx
