#pragma once

// Made by CMake from the project's version, which is the only place it is written.
#define VD_VERSION "5.5.288"
#define VD_VERSION_MAJOR 5
#define VD_VERSION_MINOR 5
#define VD_VERSION_PATCH 288
