#pragma once
// Operations by name: a component class publishes a table of its named operations, which
// timed calls ("Invoke") and host-to-scene messages use. An operation takes no argument or
// one text, integer or floating-point argument; a text argument converts to a number when
// the operation wants one.
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace eng {

class Component;

using OpArg = std::variant<std::monostate, std::string, int, float>;
std::string OpArgText(const OpArg& arg);

class OperationTable {
 public:
  using Fn = std::function<void(Component&, const OpArg&)>;
  OperationTable(std::initializer_list<std::pair<std::string, Fn>> ops, const OperationTable* base = nullptr);
  // The operation of this class or its bases; null when there is none.
  const Fn* Find(std::string_view name) const;

 private:
  std::map<std::string, Fn, std::less<>> ops_;
  const OperationTable* base_;
};

// Argument conversions; nullopt when the argument cannot serve.
std::optional<int> OpArgInt(const OpArg& arg);
std::optional<float> OpArgFloat(const OpArg& arg);
std::optional<std::string> OpArgString(const OpArg& arg);

struct BadOperationArgument : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Op("Name", &Class::Method) for methods taking nothing, int, float or a text.
template <class T>
std::pair<std::string, OperationTable::Fn> Op(std::string name, void (T::*method)()) {
  return {std::move(name), [method](Component& c, const OpArg&) { (static_cast<T&>(c).*method)(); }};
}
template <class T>
std::pair<std::string, OperationTable::Fn> Op(std::string name, void (T::*method)(int)) {
  return {name, [method, name](Component& c, const OpArg& a) {
            auto v = OpArgInt(a);
            if (!v) throw BadOperationArgument(name + " wants an integer, got \"" + OpArgText(a) + "\"");
            (static_cast<T&>(c).*method)(*v);
          }};
}
template <class T>
std::pair<std::string, OperationTable::Fn> Op(std::string name, void (T::*method)(float)) {
  return {name, [method, name](Component& c, const OpArg& a) {
            auto v = OpArgFloat(a);
            if (!v) throw BadOperationArgument(name + " wants a number, got \"" + OpArgText(a) + "\"");
            (static_cast<T&>(c).*method)(*v);
          }};
}
template <class T>
std::pair<std::string, OperationTable::Fn> Op(std::string name, void (T::*method)(std::string)) {
  return {name, [method, name](Component& c, const OpArg& a) {
            auto v = OpArgString(a);
            if (!v) throw BadOperationArgument(name + " wants a text");
            (static_cast<T&>(c).*method)(*v);
          }};
}
template <class T>
std::pair<std::string, OperationTable::Fn> Op(std::string name, void (T::*method)(const std::string&)) {
  return {name, [method, name](Component& c, const OpArg& a) {
            auto v = OpArgString(a);
            if (!v) throw BadOperationArgument(name + " wants a text");
            (static_cast<T&>(c).*method)(*v);
          }};
}

}  // namespace eng
