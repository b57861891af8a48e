#ifndef VEXMIRA_TESTS_CASE_NAME_H
#define VEXMIRA_TESTS_CASE_NAME_H

#include <cctype>
#include <string>

#include <gtest/gtest.h>

// Names a parameterised test after its case's readable name; GoogleTest
// accepts only letters, digits and '_' there, so everything else becomes '_'.
struct CaseName {
    template <class Param>
    std::string operator()(const testing::TestParamInfo<Param>& info) const
    {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    }
};

#endif
