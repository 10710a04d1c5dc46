#include "platform/picture/jpeg_decompressor.h"

#include "platform/failures.h"

#include <string>

namespace {

// Bounds a hostile file cannot push past: libjpeg's own working memory (a
// progressive picture's coefficients, the quantiser's buffer) and the number of
// scans, each of which costs a pass over the whole coefficient buffer.
constexpr long kMaxLibjpegMemory = 1L << 30;
constexpr int kMaxScans = 100;
constexpr const char* kTooManyScans = "Too many scans in a progressive JPEG (more than 100)";

void IgnoreWarning(j_common_ptr, int) {}
void IgnoreOutput(j_common_ptr) {}

}  // namespace

JpegDecompressor::JpegDecompressor() : info_{}
{
    info_.err = jpeg_std_error(&trap_.manager);
    trap_.manager.error_exit = &LeaveStep;
    trap_.manager.emit_message = &IgnoreWarning;
    trap_.manager.output_message = &IgnoreOutput;
    trap_.abortMessage = nullptr;
    auto create = [](j_decompress_ptr info) { jpeg_create_decompress(info); };
    try {
        Run(create);
    } catch (...) {
        // Frees whatever the creation got to (nothing at all when it failed early).
        jpeg_destroy_decompress(&info_);
        throw;
    }
}

// Delegating: once the object above exists, a failure below still destroys it.
JpegDecompressor::JpegDecompressor(const unsigned char* data, std::size_t size) : JpegDecompressor()
{
    info_.mem->max_memory_to_use = kMaxLibjpegMemory;
    progress_.progress_monitor = &LimitScans;
    info_.progress = &progress_;
    auto source = [data, size](j_decompress_ptr info) { jpeg_mem_src(info, data, static_cast<unsigned long>(size)); };
    Run(source);
}

JpegDecompressor::~JpegDecompressor()
{
    jpeg_destroy_decompress(&info_);
}

void JpegDecompressor::RunStep(StepFunction step, void* context)
{
    if (RunTrapped(step, context))
        return;
    if (trap_.abortMessage)
        throw EJPEG(std::string(trap_.abortMessage));
    throw EJPEG(trap_.manager.msg_code);
}

bool JpegDecompressor::RunTrapped(StepFunction step, void* context)
{
    if (setjmp(trap_.jump))
        return false;
    step(&info_, context);
    return true;
}

void JpegDecompressor::LeaveStep(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1);
}

void JpegDecompressor::LimitScans(j_common_ptr info)
{
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number <= kMaxScans)
        return;
    reinterpret_cast<ErrorTrap*>(info->err)->abortMessage = kTooManyScans;
    LeaveStep(info);
}
