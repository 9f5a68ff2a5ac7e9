// An X display of our own for the engines that draw in a window (Firefox, WebKit): tall
// enough for a phone-sized window at pixel ratio 3.
import { spawn } from 'node:child_process';

export async function startDisplay() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x2800x24', '-nolisten', 'tcp'],
                     { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const display = await new Promise((resolve, reject) => {
    let text = '';
    xvfb.stdio[3].on('data', (d) => {
      text += d;
      if (text.includes('\n')) resolve(':' + text.trim());
    });
    xvfb.on('exit', (code) => reject(new Error('Xvfb stopped (' + code + ')')));
    setTimeout(() => reject(new Error('Xvfb did not start')), 10000);
  });
  return { display, stop: () => xvfb.kill() };
}
