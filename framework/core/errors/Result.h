/*
 * Holds either a platform error or a value of T in one variant, made only through the error() and
 * result() factories. Callers test isError() or read through the pointer accessors, which give
 * null for the other case.
 */
#pragma once
// The outcome of an asynchronous operation: an error or a value of T.
#include "platform/foundation/Error.h"

#include <utility>
#include <variant>

namespace velmora {

template <class T>
class Result {
public:
    // The explicit index keeps the cases apart even when T is itself platform::Error.
    static Result error(platform::Error error) { return Result(std::in_place_index<0>, std::move(error)); }
    static Result result(T value) { return Result(std::in_place_index<1>, std::move(value)); }

    bool isError() const { return storage_.index() == 0; }
    // Null when the result holds a value.
    const platform::Error* errorValue() const { return std::get_if<0>(&storage_); }
    // Null when the result holds an error.
    const T* resultValue() const { return std::get_if<1>(&storage_); }

private:
    template <std::size_t I, class V>
    Result(std::in_place_index_t<I> index, V&& value) : storage_(index, std::forward<V>(value)) {}

    // Index 0 is the error and index 1 the value, the same order the factories and accessors use.
    std::variant<platform::Error, T> storage_;
};

} // namespace velmora
