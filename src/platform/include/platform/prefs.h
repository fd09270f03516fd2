#pragma once
// The preferences store: integers and floats by string key. An absent key reads 0, and the two
// kinds are separate namespaces ("Music" as an int and "Music" as a float are different values).
#include <functional>
#include <string>
#include <string_view>

namespace tess {

class Prefs {
 public:
  virtual ~Prefs() = default;
  virtual int getInt(std::string_view key) const = 0;
  virtual void setInt(std::string_view key, int value) = 0;
  virtual float getFloat(std::string_view key) const = 0;
  virtual void setFloat(std::string_view key, float value) = 0;
  virtual bool hasInt(std::string_view key) const = 0;
  virtual bool hasFloat(std::string_view key) const = 0;
  // Every stored value, ints then floats, each in key order (for dumps and tests).
  virtual void forEachInt(const std::function<void(const std::string&, int)>& visit) const = 0;
  virtual void forEachFloat(const std::function<void(const std::string&, float)>& visit) const = 0;
};

}  // namespace tess
