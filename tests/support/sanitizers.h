#pragma once

// VELDIR_TEST_SANITIZED is defined where the tests, and so the programs they run, are built with
// the address sanitizer (make asan-test): for the tests whose limits the sanitizers' own runtime
// cannot work under.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELDIR_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELDIR_TEST_SANITIZED 1
#endif
