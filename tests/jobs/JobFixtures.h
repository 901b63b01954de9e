#pragma once
// Jobs and job files the job-file and job-list tests share.

#include "jobs/k4_Job.h"

#include <QString>

#include <memory>

namespace jobfixtures {

// The job behind the golden job file: every element set, one locked and one
// temporary expert value, one chart taken in two shots with its definition
// and reference data, names holding "&", "<", ">" and quotes.
std::unique_ptr<k4_Job> goldenJob();

// A job file text with one chart, named `name`.
QString simpleJobText(const QString& id, const QString& chart);

// Writes `bytes` to `path`; false when it cannot.
bool writeBytes(const QString& path, const QByteArray& bytes);
QByteArray readBytes(const QString& path);

} // namespace jobfixtures
