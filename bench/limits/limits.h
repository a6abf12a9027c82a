/* The hand-written limits of the scan commands: for each command, the
 * smallest scan procedure that makes the command's change under the host's
 * protocol (the same host loop calls it, with the same four stdcall
 * arguments, and it makes the same host calls per entity), and an empty one
 * for the loop's own cost. Plain C where the compiler makes the shortest
 * code, assembly where it does not (limits.c, redraw_limits.S); built like
 * the plug-in (a non-PIC
 * shared object natively, a DLL importing from dfx32.exe under Windows), so
 * that the code around each procedure has the plug-in's shape.
 *
 * The benchmark runs a limit in the command's place: the command's run as
 * it is (requests, steps, undo step), with the host's DLScan calling the
 * limit instead of the plug-in's procedure (HostOptions::scanInstead). The
 * limit reads its key and value from limit_keys, set by the benchmark to
 * the command's answers, where the plug-in reads its own answers. */
#ifndef ORVEL_BENCH_LIMITS_H
#define ORVEL_BENCH_LIMITS_H

#include <stdint.h>

#if defined(_WIN32)
#define LIMIT_CALL __stdcall
#else
#define LIMIT_CALL __attribute__((stdcall))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t(LIMIT_CALL* LimitScanProc)(int32_t hostValue, void* entity, int32_t p1,
                                           int32_t p2);

/* The answers a limit works with. */
struct LimitKeys {
  int32_t key;      /* the compared value: colour, fill style, line style, layer */
  int32_t value;    /* the integer stored: fill style, line style, layer */
  float real;       /* the real stored: line width, stretch factor */
};

struct LimitProcEntry {
  const char* command;
  LimitScanProc proc;
};

struct Limits {
  struct LimitKeys* keys;
  /* FIXLAYER's map, indexed by the 16-bit old layer number, in the shape of
   * the plug-in's: the new number XOR the old (0: the number stays), and a
   * byte set to 1 once an entity of that number has moved. */
  uint16_t* moveBy;              /* 65536 entries */
  uint8_t* moved;                /* 65536 entries */
  const struct LimitProcEntry* procs;
  int count;
  LimitScanProc empty;           /* returns at once: the host loop's own cost */
};

/* The module's one export, looked up by this name. */
#define LIMITS_EXPORT_NAME "orvelLimits"
typedef const struct Limits* (*LimitsProc)(void);

#ifdef __cplusplus
}
#endif

#endif
