// What Chromium's processes and threads cost, from /proc: for the page's
// benchmarks and its tests.
'use strict';
const fs = require('fs');

const ticks = 100;  // USER_HZ

// User and system seconds from the text of a /proc stat file (the name in
// parentheses may hold spaces and parentheses itself).
function statSeconds(stat) {
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return (Number(fields[11]) + Number(fields[12])) / ticks;
}
function cpuSeconds(pid) {
  try { return statSeconds(fs.readFileSync(`/proc/${pid}/stat`, 'utf8')); } catch { return 0; }
}
const cpuOf = (pids) => pids.reduce((sum, pid) => sum + cpuSeconds(pid), 0);
function descendants(pid) {
  const all = [];
  const walk = (p) => {
    all.push(p);
    let children = '';
    try { children = fs.readFileSync(`/proc/${p}/task/${p}/children`, 'utf8'); } catch {}
    for (const c of children.split(' ').filter(Boolean)) walk(Number(c));
  };
  walk(pid);
  return all;
}
// CPU seconds of each thread of these processes, by thread name.
function threadSeconds(pids) {
  const byName = {};
  for (const pid of pids) {
    let tasks = [];
    try { tasks = fs.readdirSync(`/proc/${pid}/task`); } catch {}
    for (const task of tasks) {
      try {
        const stat = fs.readFileSync(`/proc/${pid}/task/${task}/stat`, 'utf8');
        const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
        byName[name] = (byName[name] || 0) + statSeconds(stat);
      } catch {}
    }
  }
  return byName;
}
const isType = (type) => (pid) => {
  try { return fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes(`--type=${type}`); } catch { return false; }
};

module.exports = { cpuSeconds, cpuOf, descendants, threadSeconds, isType };
