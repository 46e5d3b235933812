#include "base/run_end.h"

#include <algorithm>
#include <cstdio>

namespace veldir {

namespace {

/// Writes "Runtime error NNN at SSSS:OOOO." into text; returns its length.
std::size_t formatRuntimeFailure(char (&text)[64], int code, CallSite site) {
  const int length =
      std::snprintf(text, sizeof text, "Runtime error %03d at %04X:%04X.", code % 1000,
                    static_cast<unsigned>(site.segment), static_cast<unsigned>(site.offset));
  return length < 0 ? 0 : static_cast<std::size_t>(length);
}

constexpr std::string_view kFatalPrefix = "** ";

}  // namespace

std::optional<std::string> RunEnd::report() const {
  if (!hasReport_) return std::nullopt;
  return std::string(report_.data(), reportLength_);
}

void RunEnd::setReport(std::string_view text) {
  reportLength_ = std::min(text.size(), kReportCapacity);
  std::copy_n(text.data(), reportLength_, report_.data());
  hasReport_ = true;
}

RuntimeFailure::RuntimeFailure(int failureCode, CallSite failureSite)
    : RunEnd(failureCode, false), code(failureCode), site(failureSite) {
  char text[64];
  setReport(std::string_view(text, formatRuntimeFailure(text, failureCode, failureSite)));
}

FatalError::FatalError(std::string text) : RunEnd(1, false), message(std::move(text)) {
  std::array<char, kReportCapacity> line{};
  std::copy(kFatalPrefix.begin(), kFatalPrefix.end(), line.begin());
  const std::size_t kept = std::min(message.size(), kReportCapacity - kFatalPrefix.size());
  std::copy_n(message.data(), kept, line.begin() + kFatalPrefix.size());
  setReport(std::string_view(line.data(), kFatalPrefix.size() + kept));
}

std::string runtimeFailureText(int code, CallSite site) {
  char text[64];
  return std::string(text, formatRuntimeFailure(text, code, site));
}

std::string fatalErrorText(std::string_view message) {
  std::string line(kFatalPrefix);
  line.append(message.substr(0, RunEnd::kReportCapacity - line.size()));
  return line;
}

void failOperation(int code, CallSite site) {
  throw RuntimeFailure(code, site);
}

void fatalError(std::string_view message) {
  throw FatalError(std::string(message));
}

void endRun(int exitCode) {
  throw RunEnded(exitCode);
}

}  // namespace veldir
