/*
 * Picks the escape kernel the program runs. A table lists the scalar, AVX2 and AVX-512 kernels in
 * order of speed, each with a name and single and double entry points. DetectCpuKernels asks the
 * processor and operating system which kernels can run, and ThisCpu caches that answer.
 * ChooseKernel combines the answer with a requested name and otherwise falls back to the fastest
 * runnable kernel. StartupKernel makes that choice once from the VEXMIRA_KERNEL environment
 * variable.
 */
#include "escape_kernels.h"

#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace vexmira {

namespace {

// The order matters: FastestKernel scans from the end, and index 0 is the fallback that runs
// everywhere.
constexpr EscapeKernel kKernels[] = {
    {KernelId::Scalar, "scalar", EscapeKernelScalar, EscapeKernelScalarDouble},
    {KernelId::Avx2, "avx2", EscapeKernelAvx2, EscapeKernelAvx2Double},
    {KernelId::Avx512, "avx512", EscapeKernelAvx512, EscapeKernelAvx512Double},
};

#if defined(__x86_64__) || defined(__i386__)
std::uint64_t ReadXcr0()
{
    std::uint32_t eax = 0, edx = 0;
    __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
    return (std::uint64_t(edx) << 32) | eax;
}

// The instructions alone are not enough: the operating system must also save
// the YMM (and for AVX-512 the ZMM and mask) registers on a context switch,
// which XCR0 tells.
CpuKernels DetectCpuKernels()
{
    CpuKernels support;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return support;
    const bool osxsave = (ecx & (1u << 27)) != 0;
    const bool avx = (ecx & (1u << 28)) != 0;
    if (!osxsave || !avx)
        return support;
    // XCR0 is read only after OSXSAVE is confirmed, because xgetbv faults otherwise.
    const std::uint64_t xcr0 = ReadXcr0();
    const bool ymmSaved = (xcr0 & 0x6) == 0x6;
    // Bits 1 and 2 are the SSE and YMM states; 0xE6 adds the opmask state and both parts of the
    // ZMM state.
    const bool zmmSaved = (xcr0 & 0xE6) == 0xE6;
    if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx))
        return support;
    // In leaf 7 EBX, bit 5 is AVX2, bit 16 is AVX-512F and bit 31 is AVX-512VL.
    support.avx2 = ymmSaved && (ebx & (1u << 5)) != 0;
    // The AVX-512 kernel also uses the 256-bit forms of AVX-512 (VL).
    support.avx512 = support.avx2 && zmmSaved && (ebx & (1u << 16)) != 0 && (ebx & (1u << 31)) != 0;
    return support;
}
#else
CpuKernels DetectCpuKernels()
{
    return {};
}
#endif

}  // namespace

const CpuKernels& ThisCpu()
{
    // The detection runs once, on the first call, and later calls return the same object.
    static const CpuKernels cpu = DetectCpuKernels();
    return cpu;
}

std::span<const EscapeKernel> AllKernels()
{
    return kKernels;
}

const EscapeKernel& KernelFor(KernelId id)
{
    for (const EscapeKernel& kernel : kKernels) {
        if (kernel.id == id)
            return kernel;
    }
    // An id that is not in the table gives the scalar kernel.
    return kKernels[0];
}

bool KernelRuns(KernelId id, const CpuKernels& cpu)
{
    switch (id) {
        case KernelId::Scalar:
            return true;
        case KernelId::Avx2:
            return cpu.avx2;
        case KernelId::Avx512:
            return cpu.avx512;
    }
    return false;
}

bool KernelRunsHere(KernelId id)
{
    return KernelRuns(id, ThisCpu());
}

const EscapeKernel& FastestKernel(const CpuKernels& cpu)
{
    for (int n = static_cast<int>(std::size(kKernels)) - 1; n > 0; --n) {
        if (KernelRuns(kKernels[n].id, cpu))
            return kKernels[n];
    }
    return kKernels[0];
}

static std::string RunnableNames(const CpuKernels& cpu)
{
    std::string names;
    for (const EscapeKernel& kernel : kKernels) {
        if (KernelRuns(kernel.id, cpu))
            names += (names.empty() ? "" : ", ") + std::string(kernel.name);
    }
    return names;
}

KernelChoice ChooseKernel(const char* name, const CpuKernels& cpu)
{
    KernelChoice choice;
    choice.kernel = &FastestKernel(cpu);
    // A null, empty or auto name keeps the fastest kernel. A known name that the processor cannot
    // run also keeps it, but sets an error that lists what can run, for example scalar, avx2 on a
    // processor with AVX2 and no AVX-512.
    if (name == nullptr || *name == '\0' || std::strcmp(name, "auto") == 0)
        return choice;
    for (const EscapeKernel& kernel : kKernels) {
        if (std::strcmp(name, kernel.name) != 0)
            continue;
        if (KernelRuns(kernel.id, cpu))
            choice.kernel = &kernel;
        else
            choice.error = std::string("VEXMIRA_KERNEL=") + name + ": this processor cannot run the " + name +
                           " kernel (it can run: " + RunnableNames(cpu) + ")";
        return choice;
    }
    choice.error = std::string("VEXMIRA_KERNEL=") + name + ": unknown kernel, expected scalar, avx2, avx512 or auto";
    return choice;
}

const KernelChoice& StartupKernel()
{
    // The variable is read once for the life of the process, so a later change to it has no
    // effect.
    static const KernelChoice choice = ChooseKernel(std::getenv("VEXMIRA_KERNEL"));
    return choice;
}

}  // namespace vexmira
