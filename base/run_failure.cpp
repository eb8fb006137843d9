/*
 * Keeps the single failure record: the first Fail wins, and later ones are ignored until
 * ClearRunError.
 */
#include "base/run_failure.h"

#include "base/run_state.h"

RunFailure Failure;

void Fail(int message, const char* detail) {
    if (Failure.RunError != 0) return;
    if (message == kRunErrorSystem) Failure.SystemError = GetLastError();
    Failure.RunError = message;
    if (detail) SetErrorDetail(detail);
}

void ClearRunError() { Failure.RunError = 0; }

void SetErrorDetail(const char* path) {
    // Copies nothing before ErrorDetail is allocated; a null path becomes an empty string.
    if (Failure.ErrorDetail) lstrcpynA(Failure.ErrorDetail, path ? path : "", kPathSize);
}
