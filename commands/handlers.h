// The command handlers, one group per command family. Each family keeps its
// steps, scan procedures, requests and answer variables to itself and shows
// the plug-in only these handlers.
#pragma once

#include <stdint.h>

#include "hostapi/abi.h"

// The module the host wrote into the registration block's hostModule: where
// optional host operations are looked up (SETPICKA). Defined with the block.
void* registeredHostModule();

// attributes.cpp
int32_t XPCALL fs2fsHandler();
int32_t XPCALL fsn2fsnHandler();
int32_t XPCALL c2lwHandler();
int32_t XPCALL c2lsHandler();
int32_t XPCALL fs2lHandler();
int32_t XPCALL mpoly2lHandler();
int32_t XPCALL ls2lwHandler();
int32_t XPCALL l2lwHandler();

// layers.cpp
int32_t XPCALL addlayerHandler();
int32_t XPCALL fixlayerHandler();

// texts.cpp
int32_t XPCALL fontarialHandler();
int32_t XPCALL strfactHandler();
int32_t XPCALL delnotesHandler();

// settings.cpp
int32_t XPCALL setunitsHandler();
int32_t XPCALL setpickaHandler();

// macros.cpp
int32_t XPCALL gvdHandler();
int32_t XPCALL gdateHandler();
int32_t XPCALL gcolHandler();
int32_t XPCALL gcoleHandler();
