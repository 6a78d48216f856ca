#pragma once
#include "platform/pch.h"
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include "tests/support/printers.h"
