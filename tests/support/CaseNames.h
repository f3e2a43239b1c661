// Names of parameterised tests from the name column of their case tables.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

// The text with every character but letters and digits as an underscore: a valid test name.
inline std::string testNameOf(const char* text)
{
    std::string name = text;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// For tables whose cases have a name field.
template <typename Case> std::string caseNameOf(const testing::TestParamInfo<Case>& info)
{
    return testNameOf(info.param.name);
}
