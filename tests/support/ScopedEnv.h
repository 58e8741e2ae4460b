#pragma once

#include <cstdlib>
#include <optional>
#include <string>

// Sets (or, with no value, unsets) an environment variable for the life of
// the object, and puts back what was there.
class TScopedEnv {
 public:
  TScopedEnv(const char* name, const std::optional<std::string>& value) : Name(name) {
    if (const char* old = std::getenv(name)) Old = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~TScopedEnv() {
    if (Old)
      setenv(Name, Old->c_str(), 1);
    else
      unsetenv(Name);
  }
  TScopedEnv(const TScopedEnv&) = delete;
  TScopedEnv& operator=(const TScopedEnv&) = delete;

 private:
  const char* Name;
  std::optional<std::string> Old;
};
