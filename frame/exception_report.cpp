/*
 * Fills the caller's record from a caught std::bad_alloc before tracing it, because the trace
 * takes its name and text from the record, not from the exception.
 */
#include "frame/exception_report.h"

#include "frame/trace.h"

// {2D7C4A19-8E35-4B62-9F0D-7A1E6C3B58F4}
VN_TRACE_UNIT(0x2D7C4A19, 0x8E35, 0x4B62, 0x9F, 0x0D, 0x7A, 0x1E, 0x6C, 0x3B, 0x58, 0xF4)

void TraceExceptionInfo(const char16_t* name, const char16_t* text) {
  VN_TRACE_ERROR(12, name, text);
}

void ReportException(vnLib::CExceptionInfo& record, const std::bad_alloc& error,
                     const char16_t* file, uint32_t line) {
  record.SetExceptionType(vnLib::CExceptionInfo::kBadAlloc);
  record.SetExceptionName(u"std::bad_alloc");
  record.SetMessage(error.what());
  record.SetFile(file);
  record.SetLine(line);
  TraceExceptionInfo(record.GetName(), record.GetText());
}
