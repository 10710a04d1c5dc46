/*
 * Runs LittleCMS on an allocator that charges every block to its context's budget, and opens
 * profiles and picks intents for such contexts. The budget travels as the context's user data;
 * AllocateCounted charges it and records it in the block's header, from which FreeCounted gives
 * the same amount back.
 */
#include "platform/colour/lcms_limits.h"

#include <lcms2_plugin.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

struct LcmsContext::Budget {
    std::atomic<std::size_t> used{0};
};

namespace {

// Each block starts with its size and the budget that paid for it (none for the blocks
// LittleCMS makes while creating or deleting the context itself), so freeing needs no
// look-up of the context.
struct alignas(16) BlockHeader {
    std::size_t size;
    LcmsContext::Budget* budget;
};

void* AllocateCounted(cmsContext context, cmsUInt32Number size)
{
    auto* budget = static_cast<LcmsContext::Budget*>(cmsGetContextUserData(context));
    if (budget) {
        // Charging before checking lets threads share the budget without a lock, as each sees what
        // the others have already taken. With 60 MiB in use, a request for 5 MiB reaches 65, over
        // the limit of 64, so it is given back and refused.
        const std::size_t before = budget->used.fetch_add(size, std::memory_order_relaxed);
        if (size > LcmsContext::kBudgetBytes || before + size > LcmsContext::kBudgetBytes) {
            budget->used.fetch_sub(size, std::memory_order_relaxed);
            return nullptr;
        }
    }
    auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
    if (!header) {
        if (budget)
            budget->used.fetch_sub(size, std::memory_order_relaxed);
        return nullptr;
    }
    header->size = size;
    header->budget = budget;
    return header + 1;
}

void FreeCounted(cmsContext, void* block)
{
    if (!block)
        return;
    BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
    if (header->budget)
        header->budget->used.fetch_sub(header->size, std::memory_order_relaxed);
    std::free(header);
}

void* ReallocateCounted(cmsContext context, void* block, cmsUInt32Number size)
{
    // The old block stays valid when this fails, as realloc's callers expect. Both blocks count
    // until the copy is done, so growing 40 MiB to 41 needs 81 and is refused.
    void* moved = AllocateCounted(context, size);
    if (moved && block) {
        const std::size_t old = (static_cast<BlockHeader*>(block) - 1)->size;
        std::memcpy(moved, block, old < size ? old : size);
        FreeCounted(context, block);
    }
    return moved;
}

cmsPluginMemHandler countingMemory = {
    {cmsPluginMagicNumber, LCMS_VERSION, cmsPluginMemHandlerSig, nullptr},
    AllocateCounted,
    FreeCounted,
    ReallocateCounted,
    nullptr,
    nullptr,
    nullptr,
};

void IgnoreError(cmsContext, cmsUInt32Number, const char*) {}

}  // namespace

LcmsContext::LcmsContext() : budget_(std::make_unique<Budget>())
{
    context_ = cmsCreateContext(&countingMemory, budget_.get());
    if (context_)
        cmsSetLogErrorHandlerTHR(context_, IgnoreError);
}

LcmsContext::~LcmsContext()
{
    // The context goes first: freeing its blocks can still write to the budget, which is destroyed
    // only after this body.
    if (context_)
        cmsDeleteContext(context_);
}

LcmsProfile OpenLcmsProfile(const LcmsContext& context, const std::vector<std::uint8_t>& bytes)
{
    if (!context.Get() || bytes.empty())
        return nullptr;
    return LcmsProfile(
        cmsOpenProfileFromMemTHR(context.Get(), bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
}

cmsUInt32Number ChooseIntent(cmsHPROFILE source, cmsHPROFILE display, int wanted)
{
    // Both profiles must support an intent for it to be chosen; the final fallback is returned
    // without asking.
    for (const int intent : {wanted, INTENT_PERCEPTUAL}) {
        const auto candidate = static_cast<cmsUInt32Number>(intent);
        if (cmsIsIntentSupported(source, candidate, LCMS_USED_AS_INPUT) &&
            cmsIsIntentSupported(display, candidate, LCMS_USED_AS_OUTPUT))
            return candidate;
    }
    return INTENT_RELATIVE_COLORIMETRIC;
}
