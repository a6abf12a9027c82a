// Names its one command Q"<]]>&', whose handler makes two ReqData calls: a
// JUnit file must hold the name, in attributes and in text, escaped.
#include "tests/misbehaving/module.h"

static int32_t answer;
static const ReqDesc request = MODULE_INT_REQUEST(&answer, moduleEndStep);

static int32_t XPCALL twoRequests() {
  ReqData(&request);
  return ReqData(&request);
}

static const char names[] = "Q\"<]]>&'\0";
static const CmdProc procs[] = {aboutEntry, twoRequests, nullptr};
static XPRegBlock block = MODULE_BLOCK(names, procs);
MODULE_ENTRY_REGISTERING(block)
