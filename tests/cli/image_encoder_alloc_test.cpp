// The encoder when memory runs out. This file replaces the global operator
// new with one that can be told to fail from the n-th allocation on, so it
// is a test program of its own.
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/image/image_encoder.h"
#include "engine/render/worker_pool.h"

namespace {

std::atomic<long> g_allocationsLeft{-1};  // -1: no limit

void* Allocate(std::size_t size)
{
    if (g_allocationsLeft.load() >= 0 && g_allocationsLeft.fetch_sub(1) <= 0)
        return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

void* operator new(std::size_t size)
{
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace vexmira {
namespace {

// A picture of two bands, encoded with the tasks on a pool of threads.
bool EncodeWithAllocationsLeft(ImageFormat format, long allocations)
{
    constexpr int kWidth = 700, kHeight = 500;
    std::vector<std::uint32_t> colours(std::size_t(kWidth) * kHeight);
    for (std::size_t n = 0; n < colours.size(); ++n)
        colours[n] = static_cast<std::uint32_t>(n * 2654435761u) & 0xFFFFFF;
    WorkerPool pool(3);
    const TaskRunner run = [&pool](int count, const std::function<void(int)>& task) { pool.Run(count, task); };
    auto encoder = ImageEncoder::Create(format, kWidth, kHeight, "--grid 699x499");
    std::vector<std::uint8_t> out;
    g_allocationsLeft = allocations;
    const bool ok = encoder->EncodeBand(colours.data(), kHeight / 2, run, out) &&
                    encoder->EncodeBand(colours.data() + std::size_t(kWidth) * (kHeight / 2), kHeight / 2, run, out);
    g_allocationsLeft = -1;
    return ok;
}

class EncoderAllocationTest : public ::testing::TestWithParam<ImageFormat> {};

// Every allocation the encoder makes, failed in turn: each failure is
// reported as false, on the calling thread; one inside a pool task would
// end the program instead.
TEST_P(EncoderAllocationTest, EveryFailedAllocationIsReported)
{
    long failAt = 0;
    for (; failAt < 1000; ++failAt) {
        if (EncodeWithAllocationsLeft(GetParam(), failAt))
            break;
    }
    EXPECT_LT(failAt, 1000) << "the encoder never succeeded";
    EXPECT_TRUE(EncodeWithAllocationsLeft(GetParam(), -1));
}

INSTANTIATE_TEST_SUITE_P(Formats, EncoderAllocationTest, ::testing::Values(ImageFormat::Png, ImageFormat::Ppm),
                         [](const auto& info) { return info.param == ImageFormat::Png ? "png" : "ppm"; });

}  // namespace
}  // namespace vexmira
