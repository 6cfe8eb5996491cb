// Running the ratings-configuration worker as the host runs it, for the worker's tests:
// the final states a run ends in, versions files listing given files, and one run of a
// worker made through its factory. Test thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "IJob.h"
#include "IWorker.h"
#include "frame/factory.h"
#include "framework/host/core/host_job.h"
#include "polling.h"

namespace lumpath_test {

inline const vnhost::JobState kDone{vnJobMgr::kJobStateDone, S_OK};
inline const vnhost::JobState kFailed{vnJobMgr::kJobStateFailed, E_FAIL};

// One "file" element of a versions file.
struct Listed {
  std::string type;
  std::string name;
  std::string version;
};

// A versions file whose chosen "qta" element lists `files`.
inline std::string VersionsText(const std::vector<Listed>& files) {
  std::string text = "<versions><qta majorversion=\"3\" minorversion=\"0\" feature=\"vorada\">";
  for (const Listed& file : files) {
    text += "<file type=\"" + file.type + "\"><name>" + file.name + "</name><version>" +
            file.version + "</version></file>";
  }
  return text + "</qta></versions>";
}

// Makes a Worker through its factory, hands it to `configure`, runs one job on it, hands
// it and the job's states to `inspect` and releases it: the run's final state (state 0
// when none came in time).
template <class Worker, class Configure, class Inspect>
vnhost::JobState RunWorkerOnce(Configure configure, Inspect inspect) {
  CTalFactoryImpl<Worker> factory;
  void* object = nullptr;
  EXPECT_EQ(factory.CreateInstance(&vnJobMgr::IID_Worker, &object), VN_OK);
  auto* worker = static_cast<Worker*>(static_cast<vnJobMgr::IWorker*>(object));
  configure(*worker);
  vnhost::HostJob* job = vnhost::HostJob::Create(0);
  EXPECT_EQ(worker->Create(job), S_OK);
  EXPECT_EQ(worker->Start(), S_OK);
  const std::optional<vnhost::JobState> final = job->WaitForFinalState(vntest::kPatience);
  worker->Stop();
  inspect(*worker, job->States());
  worker->Release();
  job->Release();
  return final.value_or(vnhost::JobState{0, S_OK});
}

}  // namespace lumpath_test
