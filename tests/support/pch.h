#pragma once
#include "platform/pch.h"
#include <gtest/gtest.h>
#include "tests/support/printers.h"
