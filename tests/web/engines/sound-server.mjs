// A sound server of our own for Firefox, whose Web Audio runs only on a sound device (a test
// machine has none): PulseAudio with one null sink, which plays into nothing in real time.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

export async function startSoundServer() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'soundalike-pulse-'));
  const socket = path.join(dir, 'native');
  const pulse = spawn('pulseaudio', ['-n', '--daemonize=no', '--exit-idle-time=-1', '--disallow-exit',
    '--use-pid-file=no', '--realtime=no', '--high-priority=no', '--log-target=stderr',
    '-L', 'module-null-sink', '-L', `module-native-protocol-unix socket=${socket} auth-anonymous=1`],
  { env: { ...process.env, HOME: dir, XDG_RUNTIME_DIR: dir }, stdio: 'ignore' });
  const stopped = new Promise((resolve) => pulse.on('exit', resolve));
  for (let i = 0; !fs.existsSync(socket); ++i) {
    if (i > 100 || pulse.exitCode !== null) throw new Error('PulseAudio did not start');
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return {
    server: 'unix:' + socket,
    stop: async () => { pulse.kill(); await stopped; fs.rmSync(dir, { recursive: true, force: true }); },
  };
}
