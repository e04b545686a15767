#pragma once
// What the test programs' units include beside the engine: GoogleTest and its mocks.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
