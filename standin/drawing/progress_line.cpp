#include "standin/drawing/progress_line.h"

#include <algorithm>
#include <iostream>

namespace standin::cli {

namespace {
double threshold = -1;
}  // namespace

void showProgressAfter(double afterSeconds) { threshold = afterSeconds; }

ProgressLine::ProgressLine(std::string what, uint64_t total)
    : what_(std::move(what)), total_(total), start_(std::chrono::steady_clock::now()),
      on_(threshold >= 0) {}

ProgressLine::~ProgressLine() {
  if (shownLength_ == 0) return;
  std::cerr << '\r' << std::string(shownLength_, ' ') << '\r' << std::flush;
}

void ProgressLine::at(uint64_t done) {
  if (!on_) return;
  if (shownPercent_ < 0) {
    std::chrono::duration<double> ran = std::chrono::steady_clock::now() - start_;
    if (ran.count() < threshold) return;
  }
  int percent = total_ == 0 ? 100 : static_cast<int>(std::min<uint64_t>(done, total_) * 100 / total_);
  if (percent == shownPercent_) return;
  shownPercent_ = percent;
  std::string text = "orvel-host: " + what_ + ": " + std::to_string(percent) + "%";
  // A shorter line than the last leaves none of it behind.
  size_t pad = shownLength_ > text.size() ? shownLength_ - text.size() : 0;
  std::cerr << '\r' << text << std::string(pad, ' ') << std::flush;
  shownLength_ = text.size() + pad;
}

}  // namespace standin::cli
