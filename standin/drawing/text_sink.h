// Where a written text goes, piece by piece: the drawing writer streams into
// one, and an output file is one.
#pragma once

#include <string_view>

namespace standin::cli {

class TextSink {
 public:
  virtual ~TextSink() = default;
  virtual void write(std::string_view piece) = 0;
};

}  // namespace standin::cli
