#include "platform/decoding/jpeg_decompressor.h"

#include "platform/failures.h"
#include "platform/decoding/data_reach.h"

#include <string>

#include <jerror.h>

namespace {

// Each scan costs a pass over the whole coefficient buffer: a hostile file cannot
// make the decoding take a hundred times longer than a fair one.
constexpr int kMaxScans = 100;
constexpr const char* kTooManyScans = "Too many scans in a progressive JPEG (more than 100)";

void IgnoreOutput(j_common_ptr) {}

}  // namespace

JpegDecompressor::JpegDecompressor() : info_{}
{
    info_.err = jpeg_std_error(&trap_.manager);
    trap_.manager.error_exit = &LeaveStep;
    trap_.manager.emit_message = &NoteWarning;
    trap_.manager.output_message = &IgnoreOutput;
    trap_.abortMessage = nullptr;
    trap_.stopped = false;
    trap_.endOfData = {};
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
    info_.client_data = this;
    progress_.progress_monitor = &Monitor;
    info_.progress = &progress_;
    auto source = [data, size](j_decompress_ptr info) { jpeg_mem_src(info, data, static_cast<unsigned long>(size)); };
    Run(source);
}

void JpegDecompressor::CheckScanCount(int scans)
{
    if (scans > kMaxScans)
        throw EJPEG(std::string(kTooManyScans));
}

JpegDecompressor::~JpegDecompressor()
{
    jpeg_destroy_decompress(&info_);
}

void JpegDecompressor::RunStep(StepFunction step, void* context)
{
    if (RunTrapped(step, context))
        return;
    if (trap_.stopped)
        throw DecodeStopped();
    if (trap_.abortMessage)
        throw EJPEG(std::string(trap_.abortMessage));
    // libjpeg's memory ran out: the program's own report for it, as for any allocation.
    if (trap_.manager.msg_code == JERR_OUT_OF_MEMORY)
        throw EOutOfMemory();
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

// Warnings stay silent; where the data ended is remembered. The source warns when
// the file runs out (and then hands over an end marker); the Huffman decoders warn
// when they have used up the bits before a marker.
void JpegDecompressor::NoteWarning(j_common_ptr info, int level)
{
    EndOfDataPoint& point = reinterpret_cast<ErrorTrap*>(info->err)->endOfData;
    if (level >= 0 || point.seen || info->is_decompressor == FALSE)
        return;
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    const int code = info->err->msg_code;
    constexpr int kEoi = 0xD9;
    const bool endOfFile = code == JWRN_JPEG_EOF || (code == JWRN_HIT_MARKER && decompress->unread_marker == kEoi);
    if (!endOfFile
        && !(code == JWRN_HIT_MARKER && EndsScanData(decompress->unread_marker, decompress->restart_interval)))
        return;
    point = {true, decompress->input_scan_number, decompress->comps_in_scan, decompress->input_iMCU_row, endOfFile};
}

void JpegDecompressor::Monitor(j_common_ptr info)
{
    auto* self = static_cast<JpegDecompressor*>(info->client_data);
    if (self->stop_ && self->stop_->load(std::memory_order_relaxed)) {
        self->trap_.stopped = true;
        LeaveStep(info);
    }
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMaxScans) {
        self->trap_.abortMessage = kTooManyScans;
        LeaveStep(info);
    }
    if (self->progressHook_)
        self->progressHook_(*decompress, self->progressContext_);
}
