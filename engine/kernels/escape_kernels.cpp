/*
 * Lists the kernels this build compiled, works out from CPUID and XCR0 which of them this
 * processor can run, and picks one. ReadCpuid only gathers the raw registers. KernelsFromCpuid
 * turns them into flags with no hardware access, so it can be given any register values.
 * KernelRuns requires the kernel to be in the table as well as supported by the processor.
 * FastestKernel and ChooseKernel build on KernelRuns, and ChooseKernel also takes a name from
 * VEXMIRA_KERNEL. ThisCpu and StartupKernel compute their results once, on first call, in
 * function-local statics.
 */
#include "engine/kernels/escape_kernels.h"

#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace vexmira {

namespace {

// VEXMIRA_VECTOR_KERNELS comes from the build, which compiles the vector
// kernels' files only for x86: the table holds exactly what was compiled.
constexpr EscapeKernel kKernels[] = {
    {KernelId::Scalar, "scalar", EscapeKernelScalar, EscapeKernelScalarDouble, Log2Scalar, PaletteScalar},
#if defined(VEXMIRA_VECTOR_KERNELS)
    {KernelId::Avx2, "avx2", EscapeKernelAvx2, EscapeKernelAvx2Double, Log2Avx2, PaletteAvx2},
    {KernelId::Avx512, "avx512", EscapeKernelAvx512, EscapeKernelAvx512Double, Log2Avx512, PaletteAvx512},
#endif
};

constexpr std::uint32_t Bit(int n)
{
    return std::uint32_t{1} << n;
}

#if defined(__x86_64__) || defined(__i386__)
CpuidRegisters ReadCpuid()
{
    CpuidRegisters registers;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Each later leaf is read only if the maximum basic leaf reaches it; otherwise its field keeps
    // the value it was constructed with.
    registers.maxLeaf = __get_cpuid_max(0, nullptr);
    // Leaf 1 ECX holds OSXSAVE (bit 27) and AVX (bit 28). Leaf 7, subleaf 0, EBX holds AVX2 (bit
    // 5), AVX512F (bit 16) and AVX512VL (bit 31).
    if (registers.maxLeaf >= 1 && __get_cpuid(1, &eax, &ebx, &ecx, &edx))
        registers.leaf1Ecx = ecx;
    if (registers.maxLeaf >= 7 && __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx))
        registers.leaf7Ebx = ebx;
    // XGETBV faults unless the operating system has enabled it (OSXSAVE).
    if ((registers.leaf1Ecx & Bit(27)) != 0) {
        std::uint32_t low = 0, high = 0;
        // XGETBV with ECX 0 reads XCR0, returning the high half in EDX and the low half in EAX.
        __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
        registers.xcr0 = (std::uint64_t{high} << 32) | low;
    }
    return registers;
}
#else
CpuidRegisters ReadCpuid()
{
    return {};
}
#endif

}  // namespace

const char* KernelName(KernelId id)
{
    switch (id) {
        case KernelId::Scalar:
            return "scalar";
        case KernelId::Avx2:
            return "avx2";
        case KernelId::Avx512:
            return "avx512";
    }
    return "?";
}

CpuKernels KernelsFromCpuid(const CpuidRegisters& registers)
{
    CpuKernels support;
    // Without leaf 7 there are no AVX2 or AVX-512 bits to check, so only the scalar kernel
    // remains.
    if (registers.maxLeaf < 7)
        return support;
    const bool osxsave = (registers.leaf1Ecx & Bit(27)) != 0;
    const bool avx = (registers.leaf1Ecx & Bit(28)) != 0;
    if (!osxsave || !avx)
        return support;
    // XCR0 bits 1 and 2: SSE and AVX state; 5 to 7: the mask registers and
    // both halves of the ZMM state.
    const bool ymmSaved = (registers.xcr0 & 0x6) == 0x6;
    // For example, an XCR0 of 0x7 gives 0x7 & 0xE6 = 0x6: the YMM state is saved but the ZMM state
    // is not, so AVX2 can run but AVX-512 cannot.
    const bool zmmSaved = (registers.xcr0 & 0xE6) == 0xE6;
    support.avx2 = ymmSaved && (registers.leaf7Ebx & Bit(5)) != 0;
    // The AVX-512 kernel also uses the 256-bit forms of AVX-512 (VL), and
    // AVX2 beside them.
    support.avx512 =
        support.avx2 && zmmSaved && (registers.leaf7Ebx & Bit(16)) != 0 && (registers.leaf7Ebx & Bit(31)) != 0;
    return support;
}

const CpuKernels& ThisCpu()
{
    static const CpuKernels cpu = KernelsFromCpuid(ReadCpuid());
    return cpu;
}

std::span<const EscapeKernel> AllKernels()
{
    return kKernels;
}

const EscapeKernel* KernelFor(KernelId id)
{
    for (const EscapeKernel& kernel : kKernels) {
        if (kernel.id == id)
            return &kernel;
    }
    return nullptr;
}

bool KernelRuns(KernelId id, const CpuKernels& cpu)
{
    // Checking the table first means a vector kernel missing from this build reports false even on
    // a processor that supports it.
    if (KernelFor(id) == nullptr)
        return false;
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
    // Scans from the end of the table, which is ordered slowest to fastest, and stops before index
    // 0. The scalar kernel is then the fallback and always runs.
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
    // A null pointer, an empty string or "auto" all keep the fastest kernel.
    if (name == nullptr || *name == '\0' || std::strcmp(name, "auto") == 0)
        return choice;
    // Names come from KernelName, not from the table. A valid name this build lacks therefore gets
    // its own error message rather than "unknown kernel".
    for (const KernelId id : kKernelIds) {
        if (std::strcmp(name, KernelName(id)) != 0)
            continue;
        const std::string prefix = std::string("VEXMIRA_KERNEL=") + name + ": ";
        // When an error is set, choice.kernel stays the fastest kernel, so the caller can report
        // the error and still run.
        if (KernelFor(id) == nullptr)
            choice.error = prefix + "this build has no " + name + " kernel (it can run: " + RunnableNames(cpu) + ")";
        else if (!KernelRuns(id, cpu))
            choice.error =
                prefix + "this processor cannot run the " + name + " kernel (it can run: " + RunnableNames(cpu) + ")";
        else
            choice.kernel = KernelFor(id);
        return choice;
    }
    choice.error = std::string("VEXMIRA_KERNEL=") + name + ": unknown kernel, expected scalar, avx2, avx512 or auto";
    return choice;
}

const KernelChoice& StartupKernel()
{
    // The environment variable is read only on the first call; later changes to it have no effect.
    static const KernelChoice choice = ChooseKernel(std::getenv("VEXMIRA_KERNEL"));
    return choice;
}

}  // namespace vexmira
