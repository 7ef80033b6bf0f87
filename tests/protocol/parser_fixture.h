// A parser state as one port session holds it, with every callback recorded.
#pragma once

#include "protocol/parser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

class ParserFixture : public ::testing::Test {
protected:
    ParserFixture() : param_(NewDataComingProcessParam())
    {
        param_->userData = this;
        param_->orientationCallback = [](void* self, uint8_t d) {
            static_cast<ParserFixture*>(self)->directions_.push_back(d);
        };
        param_->deviceInfoCallback = [](void* self, uint8_t first) {
            static_cast<ParserFixture*>(self)->firstBytes_.push_back(first);
        };
    }
    ~ParserFixture() override { DeleteDataComingProcessParam(param_); }

    // One chunk, copied to its own exact-size allocation so that the
    // sanitizer sees any read past its end.
    int32_t Feed(const std::vector<uint8_t>& chunk)
    {
        std::vector<uint8_t> copy(chunk);
        param_->data = copy.empty() ? nullptr : copy.data();
        param_->dataLength = static_cast<int32_t>(copy.size());
        const int32_t result = DataComingProcess(param_);
        EXPECT_LE(param_->fillOffset, 127);
        return result;
    }

    DataComingProcess_Param* param_;
    std::vector<uint8_t> directions_;
    std::vector<uint8_t> firstBytes_;
};
