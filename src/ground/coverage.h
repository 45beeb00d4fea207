#pragma once

// A coverage build writes its counts at exit(); an end that skips exit()
// (_Exit, a signal) writes them through coverage_dump first.

#ifdef DZ_COVERAGE
extern "C" void __gcov_dump(void);
inline void coverage_dump() { __gcov_dump(); }
#else
inline void coverage_dump() {}
#endif
