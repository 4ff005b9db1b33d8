// The page around the program: the picture, the keys (keyboard, on-screen
// keys, swipes), the sound, and the page's own controls.  The program
// (orbiline.js, src/hosts/web/web_host.cpp) calls into window.orbiline.
'use strict';
(() => {
  const byId = (id) => document.getElementById(id);
  const app = byId('app');
  const canvas = byId('screen');
  const status = byId('status');
  const again = byId('again');
  const share = byId('share');
  const help = byId('help');
  const buttons = {
    fullscreen: byId('fullscreen'), pause: byId('pause'), mute: byId('mute'),
    save: byId('save'), keys: byId('show-keys'), help: byId('open-help'),
  };
  const monitorChoice = byId('monitor');
  const calmChoice = byId('calm');
  const query = new URLSearchParams(window.location.search);

  // localStorage can be refused (private modes, blocked storage).
  function remembered(name) {
    try { return window.localStorage.getItem(name); } catch { return null; }
  }
  function remember(name, value) {
    try { window.localStorage.setItem(name, value); } catch { /* kept for this page only */ }
  }

  // --- settings ------------------------------------------------------------

  // The page's settings, read once here and again when the user changes one,
  // and handed to the program's host in one piece (src/hosts/common/
  // page_settings.h reads them): the address first, then what this browser
  // remembers, then the defaults.  Calm follows the system's wish for
  // reduced motion until the user chooses for themselves.
  const MONITORS = ['colour', 'green', 'amber', 'grey'];
  const reducedMotion = window.matchMedia('(prefers-reduced-motion: reduce)');
  const settings = { second: -1, monitor: 'colour', calm: false };
  let settingsVersion = 0;
  function readSettings() {
    const text = query.get('second');
    settings.second = text !== null && /^\d{1,2}$/.test(text) && +text < 60 ? +text : -1;
    const monitor = query.get('monitor') ?? remembered('orbiline.monitor');
    settings.monitor = MONITORS.includes(monitor) ? monitor : 'colour';
    const calm = query.get('calm') ?? remembered('orbiline.calm');
    settings.calm = calm === '1' || (calm !== '0' && reducedMotion.matches);
  }
  function settingsQuery() {
    const out = new URLSearchParams({ monitor: settings.monitor, calm: settings.calm ? '1' : '0' });
    if (settings.second >= 0) out.set('second', String(settings.second));
    return out.toString();
  }
  function showSettings() {
    monitorChoice.value = settings.monitor;
    calmChoice.checked = settings.calm;
  }
  function changeSetting(name, value) {
    settings[name] = value;
    remember('orbiline.' + name, typeof value === 'boolean' ? (value ? '1' : '0') : value);
    settingsVersion++;
    showSettings();
  }
  readSettings();
  showSettings();
  monitorChoice.addEventListener('change', () => changeSetting('monitor', monitorChoice.value));
  calmChoice.addEventListener('change', () => changeSetting('calm', calmChoice.checked));
  reducedMotion.addEventListener('change', () => {
    if (query.has('calm') || remembered('orbiline.calm') !== null) return;
    settings.calm = reducedMotion.matches;
    settingsVersion++;
    showSettings();
  });

  // --- the picture ---------------------------------------------------------

  // The canvas is the program's 320x200 screen itself; the page's style
  // shows it 4:3 and as large as the layout allows, each pixel enlarged
  // without smoothing, by the browser's compositor.  The program's host sends
  // only the rectangle that changed.
  const drawn = canvas.transferControlToOffscreen ? canvas.transferControlToOffscreen() : canvas;
  const view = drawn.getContext('2d');
  const image = view.createImageData(320, 200);

  // The picture at four times its size, 1280 x 960 like a 4:3 monitor, each
  // pixel a block of one colour.
  function drawEnlarged(to) {
    const context = to.getContext('2d');
    context.imageSmoothingEnabled = false;
    context.drawImage(drawn, 0, 0, to.width, to.height);
  }

  // --- keys ----------------------------------------------------------------

  // The browser's names of the PC's keys without a character of their own,
  // as the program names them (src/platform/pc_keys.h has their codes).  Tab
  // is left to the browser, to move between the page's buttons.
  const named = { Enter: 'Enter', Backspace: 'Backspace', Escape: 'Esc',
    ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right',
    Home: 'Home', End: 'End', PageUp: 'PgUp', PageDown: 'PgDn', Insert: 'Ins',
    Delete: 'Del' };
  for (let n = 1; n <= 10; n++) named['F' + n] = 'F' + n;

  // The key as the program takes it: a typed character, or the PC's name of
  // the key.
  function pcKey(event) {
    if (event.ctrlKey && (event.key === 'Pause' || event.key === 'Cancel')) return 'Ctrl-Break';
    if (event.ctrlKey && !event.altKey && /^[a-z]$/i.test(event.key)) {
      return 'Ctrl-' + event.key.toUpperCase();
    }
    if (named[event.key]) return named[event.key];
    if (!event.ctrlKey && !event.altKey && !event.metaKey && event.key.length === 1) {
      const code = event.key.charCodeAt(0);
      if (code >= 32 && code <= 126) return event.key;
    }
    return null;
  }

  const keys = [];
  let running = true, paused = false, pollsAtLastKey = 0;

  // The one way in for every key, from the keyboard, a button or a swipe.
  function sendKey(key) {
    if (!running || paused || !key) return;
    if (keys.length < 64) {
      keys.push(key);
      pollsAtLastKey = window.orbiline.waitingPolls;
    }
  }

  // A shared maze's answers, typed as the program asks for each key, the way
  // a user would: the choice, the vertices, the levels, each with Enter.
  const typist = [];
  function readSharedMaze() {
    if (!['choice', 'vertices', 'levels'].some((name) => query.has(name))) return;
    const whole = (name, low, high) => {
      const text = query.get(name) || '';
      return /^\d{1,2}$/.test(text) && +text >= low && +text <= high ? String(+text) : null;
    };
    const answers = [whole('choice', 1, 2), whole('vertices', 3, 61), whole('levels', 2, 18)];
    if (answers.includes(null) || settings.second < 0) {
      status.textContent = 'This link does not name a maze; the menu is yours.';
      return;
    }
    for (const answer of answers) typist.push(...answer, 'Enter');
    status.textContent = `Building the shared maze: ${answers[1]} vertices, ${answers[2]} levels.`;
  }

  // Enter and Space on one of the page's buttons or links belong to it.
  function isPageControl(target) {
    return target instanceof Element && target !== canvas &&
      target.closest('button, a, summary, input, dialog') !== null;
  }

  window.addEventListener('keydown', (event) => {
    wakeAudio();
    // Once the run is over the keys are the page's again (Enter on the
    // button starts a new run); an open help keeps its own.
    if (!running || help.open) return;
    if ((event.key === 'Enter' || event.key === ' ') && isPageControl(event.target)) return;
    const key = pcKey(event);
    if (!key) return;
    event.preventDefault();
    sendKey(key);
  });

  // The on-screen keys send the key they are named after.  They take no
  // focus from a mouse, so Enter on the keyboard stays the program's.
  for (const button of document.querySelectorAll('.pad button')) {
    button.addEventListener('click', () => sendKey(button.dataset.key));
  }
  for (const button of document.querySelectorAll('button')) {
    button.addEventListener('mousedown', (event) => event.preventDefault());
    button.addEventListener('pointerdown', () => { wakeAudio(); button.classList.add('down'); });
    for (const end of ['pointerup', 'pointercancel', 'pointerleave']) {
      button.addEventListener(end, () => button.classList.remove('down'));
    }
  }

  // A swipe across the picture is one arrow in its direction on the screen;
  // anything shorter is a tap, which only wakes the sound.
  const SWIPE_PX = 24;
  let swipe = null;
  canvas.addEventListener('pointerdown', (event) => {
    wakeAudio();
    // Keys typed after a touch on the picture are the program's, not a
    // page button's that had the focus; the picture itself takes none, so
    // no focus frame appears around it.
    if (document.activeElement instanceof HTMLElement && document.activeElement !== canvas) {
      document.activeElement.blur();
    }
    swipe = { id: event.pointerId, x: event.clientX, y: event.clientY };
    // A mouse drawn off the picture still ends its swipe here.
    try { canvas.setPointerCapture(event.pointerId); } catch { /* pointer already gone */ }
  });
  canvas.addEventListener('pointerup', (event) => {
    if (!swipe || swipe.id !== event.pointerId) return;
    const dx = event.clientX - swipe.x, dy = event.clientY - swipe.y;
    swipe = null;
    if (Math.max(Math.abs(dx), Math.abs(dy)) < SWIPE_PX) return;
    sendKey(Math.abs(dx) > Math.abs(dy) ? (dx > 0 ? 'Right' : 'Left') : (dy > 0 ? 'Down' : 'Up'));
  });
  canvas.addEventListener('pointercancel', () => { swipe = null; });

  // --- sound ---------------------------------------------------------------

  // Sound needs a user's gesture first, so the context is made on the first
  // key or touch.  Every tone goes through the mute and then one analyser,
  // which lets a test (or a curious user in the console) see what plays.
  let audio = null, master = null, output = null, oscillator = null;
  let muted = remembered('orbiline.muted') === '1';
  function wakeAudio() {
    try {
      if (!audio) {
        audio = new (window.AudioContext || window.webkitAudioContext)();
        output = audio.createAnalyser();
        output.fftSize = 2048;
        output.connect(audio.destination);
        master = audio.createGain();
        master.gain.value = muted ? 0 : 1;
        master.connect(output);
      }
      if (audio.state === 'suspended' && !paused) audio.resume();
      restAudioAfter(0);
    } catch { audio = null; output = null; master = null; }
  }

  // A running context keeps the sound device awake, which costs a phone's
  // battery: it rests once two seconds have passed with no tone, and wakes
  // for the next.
  const QUIET_MS = 2000;
  let restTimer = 0, quietFrom = 0;
  function restAudioAfter(seconds) {
    quietFrom = Math.max(quietFrom, performance.now() + seconds * 1000);
    clearTimeout(restTimer);
    restTimer = setTimeout(() => {
      if (audio && audio.state === 'running') audio.suspend().catch(() => {});
    }, quietFrom + QUIET_MS - performance.now());
  }

  function showMuted() {
    buttons.mute.setAttribute('aria-pressed', String(muted));
    buttons.mute.querySelector('use').setAttribute('href', muted ? '#i-muted' : '#i-mute');
  }
  function setMuted(on) {
    muted = on;
    showMuted();
    if (master) master.gain.value = on ? 0 : 1;
    remember('orbiline.muted', on ? '1' : '0');
  }
  buttons.mute.addEventListener('click', () => setMuted(!muted));
  showMuted();

  // --- the page's controls -------------------------------------------------

  // A page button's words (its name for a screen reader, and shown where
  // there is room) and its icon.
  function labelButton(button, words, icon) {
    button.querySelector('.label').textContent = words;
    button.querySelector('use').setAttribute('href', '#i-' + icon);
    button.title = words;
  }

  // The program waits at its next frame while paused, so virtual time and
  // the tone both stand still; a beep half played goes on when it resumes.
  function setPaused(on, why) {
    if (!running || on === paused) return;
    paused = on;
    labelButton(buttons.pause, on ? 'Resume' : 'Pause', on ? 'resume' : 'pause');
    if (audio) (on ? audio.suspend() : audio.resume()).catch(() => {});
    if (audio && !on) restAudioAfter(0);
    status.textContent = on ? `${why} Press Resume to go on.` : '';
  }
  buttons.pause.addEventListener('click', () => setPaused(!paused, 'Paused.'));
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') setPaused(true, 'Paused while the page was hidden.');
  });

  buttons.fullscreen.hidden = !document.fullscreenEnabled;
  buttons.fullscreen.addEventListener('click', () => {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else app.requestFullscreen().catch(() => {});
  });
  document.addEventListener('fullscreenchange', () => {
    buttons.fullscreen.setAttribute('aria-pressed', String(document.fullscreenElement === app));
  });

  // The page's head decided before the first paint whether the keys show
  // (on a touch screen they do); the button shows or hides them after.
  const root = document.documentElement;
  function showKeys(on) {
    root.classList.toggle('keys', on);
    buttons.keys.setAttribute('aria-pressed', String(on));
  }
  buttons.keys.addEventListener('click', () => showKeys(!root.classList.contains('keys')));
  showKeys(root.classList.contains('keys'));

  buttons.help.addEventListener('click', () => help.showModal());

  // The picture at four times its size, 1280 x 960 like a 4:3 monitor, named
  // by the local date and time.
  function savePicture() {
    const out = document.createElement('canvas');
    out.width = 1280; out.height = 960;
    drawEnlarged(out);
    const two = (n) => String(n).padStart(2, '0');
    const now = new Date();
    const name = `orbiline-${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}-` +
      `${two(now.getHours())}${two(now.getMinutes())}${two(now.getSeconds())}.png`;
    out.toBlob((blob) => {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = name;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    }, 'image/png');
  }
  buttons.save.addEventListener('click', savePicture);

  again.addEventListener('click', () => window.location.reload());

  // Share this maze: the system's share sheet where there is one (phones),
  // else the link copied, said in the notes.  The link stays a link, to
  // open, drag or copy by hand, and a click with a modifier key opens it as
  // a link does.
  share.addEventListener('click', async (event) => {
    if (event.ctrlKey || event.metaKey || event.shiftKey || event.altKey || event.button !== 0) return;
    event.preventDefault();
    const link = share.href;
    if (navigator.share) {
      try {
        await navigator.share({ title: 'An Orbiline maze', url: link });
        return;
      } catch (error) {
        // Cancelled by the user; or refused, when the clipboard may still do.
        if (error.name === 'AbortError') return;
      }
    }
    try {
      await navigator.clipboard.writeText(link);
      status.textContent = 'Link copied: paste it to share this maze.';
    } catch {
      status.textContent = `Copy this link to share the maze: ${link}`;
    }
  });

  // --- what the program says, for a screen reader --------------------------

  // One element a text row, changed only when its row changes, so the live
  // region announces just that row.  A count running down would chatter, so
  // the rows are passed on once they have been still for a moment (or at
  // least every 1.5 s while they keep changing).
  const spoken = byId('spoken');
  const rowNodes = Array.from({ length: 25 }, () => spoken.appendChild(document.createElement('div')));
  const rowTexts = new Array(25).fill('');
  let speechTimer = 0, speechPendingSince = 0;
  function speak() {
    speechPendingSince = 0;
    rowTexts.forEach((text, i) => {
      if (rowNodes[i].textContent !== text) rowNodes[i].textContent = text;
    });
  }
  function scheduleSpeech() {
    const now = performance.now();
    if (!speechPendingSince) speechPendingSince = now;
    clearTimeout(speechTimer);
    speechTimer = setTimeout(speak, now - speechPendingSince > 1500 ? 0 : 300);
  }

  // --- the end of a run, and problems --------------------------------------

  function endRun() {
    running = false;
    paused = false;
    keys.length = 0;
    typist.length = 0;
    share.hidden = true;
    buttons.pause.disabled = true;
    again.hidden = false;
    again.focus();
  }
  function showProblem(text) {
    status.textContent = 'Orbiline has stopped: ' + text;
    endRun();
  }
  window.addEventListener('error', (event) => showProblem(event.message || 'an error'));
  window.addEventListener('unhandledrejection', (event) => showProblem(String(event.reason)));

  // --- the seam: called by the program's host ------------------------------

  window.orbiline = {
    // The picture as shown, RGBA: the program's colours through the look
    // (monitor colours, calm), done by the host.  Only the rectangle x, y,
    // w, h has changed: only its rows are copied and drawn.
    showRect(rgba, x, y, w, h) {
      image.data.set(rgba.subarray(y * 1280, (y + h) * 1280), y * 1280);
      view.putImageData(image, 0, 0, x, y, w, h);
      if (!this.framesShown++ && !typist.length && status.textContent.startsWith('Loading')) {
        status.textContent = '';
      }
    },
    frameTime(virtualMs) { this.virtualMs = virtualMs; },
    nextKey(waiting) {
      if (keys.length) return keys.shift();
      if (!waiting) return null;
      if (typist.length) {
        const key = typist.shift();
        if (!typist.length) status.textContent = '';
        return key;
      }
      this.waitingPolls++;
      return null;
    },
    get paused() { return paused; },
    settings: settingsQuery,
    get settingsVersion() { return settingsVersion; },
    clockRead(second) { this.second = second; },
    textRow(row, text) {
      rowTexts[row - 1] = text.trimEnd();
      scheduleSpeech();
    },
    shareOffered(choice, vertices, levels) {
      const address = new URL(window.location.href);
      address.search = new URLSearchParams({ second: this.second, choice, vertices, levels });
      address.hash = '';
      share.href = address.href;
      share.hidden = false;
    },
    shareWithdrawn() { share.hidden = true; },
    startTone(hz, seconds) {
      if (!audio) return;
      this.stopTone();
      if (audio.state === 'suspended' && !paused) audio.resume().catch(() => {});
      restAudioAfter(seconds);
      const gain = audio.createGain();
      const t = audio.currentTime;
      gain.gain.setValueAtTime(0, t);
      gain.gain.linearRampToValueAtTime(0.08, t + 0.004);
      gain.gain.setValueAtTime(0.08, t + Math.max(0.004, seconds - 0.004));
      gain.gain.linearRampToValueAtTime(0, t + seconds);
      oscillator = audio.createOscillator();
      oscillator.type = 'square';
      oscillator.frequency.value = hz;
      oscillator.connect(gain).connect(master);
      oscillator.start(t);
      oscillator.stop(t + seconds);
      this.lastTone = { type: oscillator.type, frequency: hz, seconds, at: t };
    },
    stopTone() {
      if (oscillator) { try { oscillator.stop(); } catch { /* already over */ } oscillator = null; }
    },
    // The program hands back the text screen: the picture goes, the text
    // below the screen stays.
    leaveGraphics() {
      image.data.fill(0);
      view.fillStyle = '#000';
      view.fillRect(0, 0, 320, 200);
      rowTexts.fill('');
      speak();
    },
    writeTerminal(text) { status.textContent += text; },
    ended(code, reason) {
      this.endedWith = code;
      this.endReason = reason;
      if (reason === 'quit') status.textContent = 'Orbiline has ended.';
      else if (reason === 'break') status.textContent = 'Orbiline was stopped with Ctrl-Break.';
      else status.textContent += ' Orbiline has ended.';
      endRun();
    },

    // For looking in from outside (the page's tests): the 320x200 picture
    // as RGB bytes in base64, and what the speaker is playing.
    snapshot() {
      const rgba = view.getImageData(0, 0, 320, 200).data;
      let bytes = '';
      for (let i = 0; i < rgba.length; i += 4) {
        bytes += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
      }
      return btoa(bytes);
    },
    // True once the program has taken every key typed and waits for more.
    waitingForKey() {
      return keys.length === 0 && typist.length === 0 && this.waitingPolls > pollsAtLastKey;
    },
    sound() {
      if (!output) return { state: 'none', sampleRate: 0, samples: [] };
      const samples = new Float32Array(output.fftSize);
      output.getFloatTimeDomainData(samples);
      return { state: audio.state, sampleRate: audio.sampleRate, samples: Array.from(samples) };
    },
    framesShown: 0,
    virtualMs: 0,
    waitingPolls: 0,
    second: null,
    lastTone: null,
    endedWith: null,
    endReason: null,
  };

  readSharedMaze();
  // The worker keeps the page for use offline.  It is asked for anew at
  // every load, past the browser's cache, so a new build is found at once;
  // a new worker takes over as soon as it has the new files, and the page
  // that was open says a new version is ready, with a button to load it.
  if ('serviceWorker' in navigator) {
    const hadWorker = navigator.serviceWorker.controller !== null;
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (hadWorker) byId('update').hidden = false;
    });
    byId('reload').addEventListener('click', () => window.location.reload());
    window.addEventListener('load', () => {
      navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' })
        .then((registration) => registration.update())
        .catch(() => { /* the page works without it */ });
    });
  }
})();
