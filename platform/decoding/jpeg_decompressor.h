#pragma once
// libjpeg's decompression object over bytes in memory, destroyed with this object
// on every path. Every libjpeg error becomes EJPEG; warnings are dropped silently.
#include <atomic>
#include <csetjmp>
#include <cstddef>
#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>

// Where libjpeg was when the scan's data ended for good: the file ran out, or the
// entropy decoder stopped at a marker it will not read past (see EndsScanData).
// From then on it decodes every block of that scan from zero coefficients.
struct EndOfDataPoint {
    bool seen = false;
    int scan = 0;  // input_scan_number: 1 for the first scan
    int componentsInScan = 0;
    JDIMENSION iMcuRow = 0;  // the input's iMCU row at the warning
    // The end of the file itself, or an end marker (EOI): nothing else follows.
    bool endOfFile = false;
};

// Thrown by Run when the decoding was stopped through its stop flag: never a
// failure to report.
struct DecodeStopped {};

class JpegDecompressor {
public:
    JpegDecompressor(const unsigned char* data, std::size_t size);
    ~JpegDecompressor();
    JpegDecompressor(const JpegDecompressor&) = delete;
    JpegDecompressor& operator=(const JpegDecompressor&) = delete;

    jpeg_decompress_struct& Info() { return info_; }

    // libjpeg's own working memory may not grow past bytes: beyond it libjpeg would
    // want a backing store, which it has not, and fails with its code 49.
    void LimitMemory(long bytes) { info_.mem->max_memory_to_use = bytes; }
    // Checked at every call of libjpeg's progress monitor (each row of input or
    // output): once set, the running step leaves with DecodeStopped.
    void StopWhen(const std::atomic<bool>* stop) { stop_ = stop; }
    // Also called at every call of the progress monitor, on the decoding thread.
    using ProgressHook = void (*)(const jpeg_decompress_struct& info, void* context);
    void OnProgress(ProgressHook hook, void* context)
    {
        progressHook_ = hook;
        progressContext_ = context;
    }
    const EndOfDataPoint& EndOfData() const { return trap_.endOfData; }
    // Fails as libjpeg's own scan limit would, before the first of `scans` scans is
    // read: a hostile file cannot make the decoding take a hundred passes first.
    static void CheckScanCount(int scans);

    // Runs step(&Info()) with libjpeg's errors caught. libjpeg is C: an error leaves
    // the step by longjmp, and EJPEG is thrown only after the step's frames are
    // gone. So the step must hold nothing that needs destroying (plain values and
    // pointers only, a lambda capturing by reference is fine). After a failure the
    // object is fit only for destruction.
    template <typename Step>
    void Run(Step& step)
    {
        RunStep([](j_decompress_ptr info, void* context) { (*static_cast<Step*>(context))(info); }, &step);
    }

private:
    using StepFunction = void (*)(j_decompress_ptr info, void* context);

    struct ErrorTrap {
        jpeg_error_mgr manager;  // first, so libjpeg's err pointer leads back here
        std::jmp_buf jump;
        const char* abortMessage;  // set when we stop libjpeg ourselves
        bool stopped;
        EndOfDataPoint endOfData;
    };

    JpegDecompressor();
    void RunStep(StepFunction step, void* context);
    bool RunTrapped(StepFunction step, void* context);

    static void LeaveStep(j_common_ptr info);
    static void Monitor(j_common_ptr info);
    static void NoteWarning(j_common_ptr info, int level);

    jpeg_decompress_struct info_;
    ErrorTrap trap_;
    jpeg_progress_mgr progress_;
    const std::atomic<bool>* stop_ = nullptr;
    ProgressHook progressHook_ = nullptr;
    void* progressContext_ = nullptr;
};
