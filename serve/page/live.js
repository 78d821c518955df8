// The phone's view of the last change: kept up to date over the WebSocket /live,
// reconnecting by itself, speaking each cycle's last change when asked to.
'use strict';

(() => {
  const kRecent = 50;
  // The server says something at least every 2 s, unless the window is busy speaking.
  const kSilentMs = 15000;
  const kLongestRetryMs = 5000;
  // A page told to scan the QR code again asks on, this often at the most: the PC may have
  // restarted without its pairings and find them again.
  const kLongestUnpairedRetryMs = 60000;

  const byId = (id) => document.getElementById(id);
  let changes = []; // newest first
  let socket = null;
  let lastHeard = 0;
  let retryMs = 1000;
  let speechOn = false;
  let pendingSpeech = null;

  function timeText(ms) {
    const date = new Date(ms);
    const two = (n) => String(n).padStart(2, '0');
    return `${two(date.getHours())}:${two(date.getMinutes())}:${two(date.getSeconds())}`;
  }

  function stateClass(change) {
    if (change.state === 'ON') return 'on';
    if (change.state === 'OFF') return 'off';
    return 'start';
  }

  function stateText(change) {
    return change.state === 'START_ON' ? '初期ON' : change.state;
  }

  function span(className, text) {
    const element = document.createElement('span');
    element.className = className;
    element.textContent = text;
    return element;
  }

  function showLast() {
    const last = changes.find((change) => change.state !== 'START_ON');
    byId('last').className = last ? stateClass(last) : 'none';
    byId('relay').textContent = last ? last.relay : '----';
    byId('state').textContent = last ? last.state : '';
    byId('comment').textContent = last ? last.comment : '';
  }

  function showChanges() {
    byId('changes').replaceChildren(...changes.map((change) => {
      const item = document.createElement('li');
      item.className = stateClass(change);
      item.append(span('time', timeText(change.time)), span('relay', change.relay),
        span('state', stateText(change)), span('comment', change.comment));
      return item;
    }));
  }

  function addChanges(list) {
    changes = list.slice().reverse().concat(changes).slice(0, kRecent);
    showLast();
    showChanges();
  }

  function showChecklist(checklist) {
    byId('progress').textContent = `確認済み ${checklist.checked} / ${checklist.total}`;
    if (!checklist.unchecked) return;
    byId('unchecked-list').replaceChildren(...checklist.unchecked.map(notDoneItem));
    byId('unchecked-more').textContent = checklist.more > 0 ? `ほかに ${checklist.more} 件` : '';
    showDone(checklist.done);
  }

  const kResultClasses = { 'NG': 'failed', '保留': 'held', '対象外': 'excluded', '要再確認': 'recheck' };

  // A device not 済: its result beside it, and the note of its mark below.
  function notDoneItem(device) {
    const item = document.createElement('li');
    item.className = kResultClasses[device.result] || 'unchecked';
    item.append(span('relay', device.relay), span('result', device.result), span('comment', device.comment));
    if (device.note) item.append(span('note', device.note));
    return item;
  }

  // The devices that became 済 last, newest first: one tapped can be marked NG with a note.
  function showDone(done) {
    byId('done').hidden = done.length === 0;
    byId('done-list').replaceChildren(...done.map((device) => {
      const item = document.createElement('li');
      item.dataset.relay = device.relay;
      item.append(span('relay', device.relay), span('comment', device.comment));
      return item;
    }));
    const form = byId('done-mark');
    if (!done.some((device) => device.relay === form.dataset.relay)) form.hidden = true;
  }

  function doneTapped(event) {
    const item = event.target.closest('li');
    if (!item) return;
    const form = byId('done-mark');
    form.dataset.relay = item.dataset.relay;
    byId('done-device').textContent = `${item.dataset.relay} ${item.querySelector('.comment').textContent}`;
    form.hidden = false;
    byId('done-note').focus();
  }

  function markDoneFailed(event) {
    event.preventDefault();
    const form = byId('done-mark');
    const message = { type: 'mark', relay: form.dataset.relay, mark: 'failed' };
    const note = byId('done-note').value.trim();
    if (note) message.note = note;
    if (!sendMark(message)) return;
    byId('done-note').value = '';
    form.hidden = true;
  }

  // The wiring suspects that stand, newest first; the section shows only while there are any.
  function showSuspects(suspects, more) {
    byId('suspects').hidden = suspects.length === 0;
    byId('suspect-list').replaceChildren(...suspects.map((suspect) => {
      const item = document.createElement('li');
      item.className = suspect.kind;
      item.append(span('time', timeText(suspect.time)), span('reason', suspect.reason));
      return item;
    }));
    byId('suspect-more').textContent = more > 0 ? `ほかに ${more} 件` : '';
  }

  // Speaks as the window's voice does; while it speaks, only the newest text waits.
  function say(text) {
    if (speechSynthesis.speaking || speechSynthesis.pending) {
      pendingSpeech = text;
      return;
    }
    const utterance = new SpeechSynthesisUtterance(text);
    utterance.lang = 'ja-JP';
    const voice = speechSynthesis.getVoices().find((v) => v.lang.replace('_', '-').startsWith('ja'));
    if (voice) utterance.voice = voice;
    utterance.onend = utterance.onerror = () => {
      const next = pendingSpeech;
      pendingSpeech = null;
      if (next) say(next);
    };
    speechSynthesis.speak(utterance);
  }

  function speakLast(list) {
    const last = list.filter((change) => change.speech).pop();
    if (speechOn && last) say(last.speech);
  }

  // Whether the PC's cycles read the PLC: a stop turns the page red, says why, and makes
  // the phone vibrate, so that it is noticed at the machine.
  let monitoring = null;

  function showMonitor(monitor) {
    const running = monitor.state === 'monitoring';
    byId('monitor').className = monitor.state;
    byId('monitor-state').textContent = monitor.state === 'stopped' ? '監視停止' : monitor.text;
    byId('monitor-reason').textContent = monitor.reason;
    document.body.classList.toggle('halted', !running);
    if (monitoring === true && !running && navigator.vibrate) navigator.vibrate([400, 150, 400, 150, 400]);
    monitoring = running;
  }

  function showWatched(watched) {
    const more = watched.more > 0 ? ` ほか ${watched.more} 範囲` : '';
    const listed = watched.listed > 0 ? `、リスト ${watched.listed} 点: ${watched.ranges.join(', ')}${more}` : '';
    byId('watched').textContent = `監視: 画面 ${watched.window}${listed}`;
  }

  // Without the PC, what the page last heard is no longer true: it shows none of it.
  function clearStale() {
    byId('last').className = 'none';
    byId('relay').textContent = '----';
    byId('state').textContent = '';
    byId('comment').textContent = '';
    byId('progress').textContent = '確認済み - / -';
    byId('monitor').className = 'unknown';
    byId('monitor-state').textContent = '状態不明';
    byId('monitor-reason').textContent = 'PC とつながっていません';
    document.body.classList.add('halted');
    monitoring = null;
    clearGuide();
    // The server returns what was held when the page goes; the page stops asking for it.
    outputRefused();
    showOutputs({ enabled: false, outputs: [], offReason: '' });
  }

  function onMessage(event) {
    lastHeard = Date.now();
    const message = JSON.parse(event.data);
    switch (message.type) {
      case 'hello':
        showNames(message.names);
        changes = [];
        addChanges(message.changes);
        showChecklist(message.checklist);
        showGuide(message.guide);
        showPhone(message.name);
        showMonitor(message.monitor);
        showWatched(message.watched);
        showSuspects([], 0);
        break;
      case 'monitor':
        showMonitor(message.monitor);
        break;
      case 'watched':
        showWatched(message.watched);
        break;
      case 'suspects':
        showSuspects(message.suspects, message.more);
        if (message.raised) alarmSuspect();
        break;
      case 'changes':
        addChanges(message.changes);
        showChecklist(message.checklist);
        speakLast(message.changes);
        break;
      case 'checklist':
        showChecklist(message.checklist);
        break;
      case 'beat':
        byId('beat').classList.toggle('lit');
        break;
      case 'guide':
        showGuide(message);
        showOutputControls();
        break;
      case 'phone':
        showPhone(message.name);
        break;
      case 'refused':
        pendingMark = null;
        showRefused(message.reason);
        outputRefused();
        break;
      case 'outputs':
        showOutputs(message);
        break;
      case 'output':
        showOutput(message);
        break;
      case 'marked':
        showMarked(message);
        break;
      case 'names':
        showNames(message.names);
        break;
      default:
        break;
    }
  }

  function showLink(up) {
    byId('link').className = up ? 'up' : 'down';
    byId('link').textContent = up ? '接続中' : '再接続しています…';
  }

  function connect() {
    const ws = new WebSocket(`ws://${location.host}/live`);
    socket = ws;
    ws.onopen = () => {
      lastHeard = Date.now();
      retryMs = 1000;
      showLink(true);
    };
    ws.onmessage = onMessage;
    ws.onclose = () => {
      if (socket === ws) lost();
    };
  }

  function lost() {
    const ws = socket;
    socket = null;
    if (ws) ws.close();
    showLink(false);
    markUnanswered();
    clearStale();
    retryLater(kLongestRetryMs);
  }

  // Before opening the WebSocket again, asks whether this browser is still paired. A 403
  // says to scan the QR code again, as after a pairing revoked on the PC; the page asks on,
  // more slowly, and comes back by itself if the PC lets it in again. A 429 or no answer
  // at all is only a wait.
  function retryLater(longest) {
    setTimeout(reconnect, retryMs);
    retryMs = Math.min(retryMs * 2, longest);
  }

  async function reconnect() {
    let status = 0;
    try {
      status = (await fetch('/', { cache: 'no-store' })).status;
    } catch (error) {
      status = 0;
    }
    if (status === 403) {
      byId('unpaired').hidden = false;
      byId('link').textContent = '切断';
      retryLater(kLongestUnpairedRetryMs);
      return;
    }
    if (status === 0 || status === 429) {
      retryLater(Math.max(retryMs, kLongestRetryMs));
      return;
    }
    byId('unpaired').hidden = true;
    connect();
  }

  // The guided check and the marks set from this phone: the only messages the page sends.
  let audio = null;
  let refusedTimer = 0;

  // Without the PC nothing is sent, and the page says so: a tap is never lost unseen.
  function request(message) {
    if (socket && socket.readyState === WebSocket.OPEN) {
      socket.send(JSON.stringify(message));
      return true;
    }
    showRefused('PC とつながっていないため送れませんでした。つながってからもう一度どうぞ');
    return false;
  }

  // A mark is not queued for later: by then the device, the check or the PC may have moved
  // on. One sent waits for the PC's answer (marked or refused); a link lost before it says
  // that the mark may not have arrived.
  let pendingMark = null;

  function sendMark(message) {
    if (!request(message)) return false;
    pendingMark = message;
    return true;
  }

  const kMarkNames = { excluded: '対象外', failed: 'NG', onHold: '保留', cancel: '取消' };

  function markUnanswered() {
    if (!pendingMark) return;
    showRefused(`${pendingMark.relay} の${kMarkNames[pendingMark.mark]}は PC に届いたか分かりません。`
      + 'つながったら一覧で確かめてください');
    pendingMark = null;
  }

  let markedTimer = 0;

  // The PC's answer to a mark: what it recorded and where the device stands now.
  function showMarked(message) {
    pendingMark = null;
    byId('refused').hidden = true;
    const line = byId('marked');
    const note = message.note ? `（${message.note}）` : '';
    line.textContent = `${kMarkNames[message.mark]}を記録しました: ${message.relay} ${message.comment}`
      + ` → ${message.result}${note}`;
    line.hidden = false;
    clearTimeout(markedTimer);
    markedTimer = setTimeout(() => { line.hidden = true; }, 8000);
  }

  // Phones let a page play sound only after a tap has started it once.
  function startAudio() {
    if (!audio && 'AudioContext' in window) audio = new AudioContext();
    if (audio && audio.state === 'suspended') audio.resume();
  }

  // Short tones made on the spot, one after the other.
  function playTones(frequencies, spacing, wave) {
    if (!audio) return;
    frequencies.forEach((frequency, index) => {
      const start = audio.currentTime + index * spacing;
      const tone = audio.createOscillator();
      const volume = audio.createGain();
      tone.type = wave;
      tone.frequency.value = frequency;
      volume.gain.setValueAtTime(0.3, start);
      volume.gain.exponentialRampToValueAtTime(0.001, start + 0.3);
      tone.connect(volume).connect(audio.destination);
      tone.start(start);
      tone.stop(start + 0.3);
    });
  }

  // A short rising two-tone chime.
  function chime() {
    playTones([880, 1320], 0.15, 'sine');
  }

  // A raised suspect is felt and heard at the machine: a falling, harsher chime than a
  // device done.
  function alarmSuspect() {
    if (navigator.vibrate) navigator.vibrate([200, 100, 200, 100, 200]);
    playTones([988, 659, 988, 659], 0.12, 'square');
  }

  function showGuide(message) {
    const awaited = message.awaited;
    byId('guide-relay').textContent = awaited ? awaited.relay : '';
    byId('guide-comment').textContent = awaited ? awaited.comment : '';
    byId('guide-waiting').textContent = awaited ? `${awaited.waiting} を待っています` : idleText(message.finished);
    byId('guide-waiting').className = awaited ? awaited.waiting.toLowerCase() : (message.finished ? 'finished' : '');
    byId('guide-marks').hidden = !awaited;
    if (message.done) {
      byId('guide-done').textContent = `済: ${message.done.relay} ${message.done.comment}`;
      chime();
    }
  }

  // With no device awaited: the check through, with what remains of it, or how to begin.
  function idleText(finished) {
    return finished ? `全デバイス確認済み: NG ${finished.failed} / 保留 ${finished.onHold}`
      : '次の確認で、未確認のデバイスを順に案内します';
  }

  // Without the PC the awaited device and the devices done are not shown: a mark would go
  // nowhere.
  function clearGuide() {
    byId('guide-relay').textContent = '';
    byId('guide-comment').textContent = '';
    byId('guide-waiting').textContent = 'PC とつながるのを待っています';
    byId('guide-waiting').className = '';
    byId('guide-marks').hidden = true;
    byId('done').hidden = true;
    byId('done-mark').hidden = true;
  }

  // The names the check knows, each a button: the phone's holder picks one, or types a new one.
  function showNames(names) {
    byId('name-choices').replaceChildren(...names.map((name) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = name;
      return button;
    }));
  }

  function nameChosen(event) {
    const button = event.target.closest('button');
    if (button) request({ type: 'name', name: button.textContent });
  }

  function askName() {
    byId('name-form').hidden = false;
    byId('rename').hidden = true;
  }

  function showPhone(name) {
    byId('rename').hidden = name === '';
    byId('name-form').hidden = name !== '';
    byId('phone-label').textContent = name ? `この端末の名前: ${name}` : '';
  }

  function showRefused(reason) {
    byId('marked').hidden = true;
    const line = byId('refused');
    line.textContent = reason;
    line.hidden = false;
    clearTimeout(refusedTimer);
    refusedTimer = setTimeout(() => { line.hidden = true; }, 5000);
  }

  function markAwaited(event) {
    const mark = event.target.dataset.mark;
    const relay = byId('guide-relay').textContent;
    if (!mark || !relay) return;
    const message = { type: 'mark', relay, mark };
    const note = byId('guide-note').value.trim();
    if (note && (mark === 'failed' || mark === 'onHold')) message.note = note;
    if (sendMark(message)) byId('guide-note').value = '';
  }

  function guideTapped(event) {
    const item = event.target.closest('li');
    const relay = item && item.querySelector('.relay');
    if (relay) request({ type: 'guide', relay: relay.textContent });
  }

  function sendName(event) {
    event.preventDefault();
    request({ type: 'name', name: byId('phone-name').value.trim() });
  }

  function toggleSpeech() {
    speechOn = !speechOn;
    const button = byId('speech');
    button.setAttribute('aria-pressed', String(speechOn));
    button.textContent = speechOn ? '音声 オン' : '音声 オフ';
    // Phones let a page speak only after a tap has started speech once.
    if (speechOn) say('音声オン');
    else speechSynthesis.cancel();
  }

  function toggleUnchecked() {
    const panel = byId('unchecked');
    panel.hidden = !panel.hidden;
    byId('progress').setAttribute('aria-expanded', String(!panel.hidden));
  }

  // Output tests: the awaited device, when the PC allows it and the list says it is an
  // output, can be held ON or pulsed. While held the page keeps it alive; whatever stops
  // that (the finger lifts, the page hides, the link goes) lets the program return it.
  const kKeepAliveMs = 100;
  let outputs = { enabled: false, outputs: [] };
  let held = null; // { relay, timer }

  function showOutputs(message) {
    outputs = message;
    byId('outputs').hidden = !message.enabled && !message.offReason;
    byId('outputs-state').textContent = message.enabled
      ? `出力テスト有効（確認者: ${message.inspector}）` : `出力テストは無効です: ${message.offReason}`;
    document.body.classList.toggle('outputs-on', message.enabled);
    if (!message.enabled) letGo();
    showOutputControls();
  }

  function showOutputControls() {
    const relay = byId('guide-relay').textContent;
    byId('output-controls').hidden = !(outputs.enabled && relay && outputs.outputs.includes(relay));
  }

  function showOutput(message) {
    const result = byId('output-result');
    const state = `${message.relay} ${message.state}`;
    result.textContent = message.problem ? `${state}: ${message.problem}` : `${state}（${message.who}）`;
    result.className = message.problem ? 'problem' : message.state.toLowerCase();
  }

  function holdOutput(event) {
    event.preventDefault();
    const relay = byId('guide-relay').textContent;
    if (held || !relay) return;
    byId('output-hold').setPointerCapture(event.pointerId);
    byId('output-hold').classList.add('held');
    request({ type: 'output', relay, action: 'hold' });
    held = { relay, timer: setInterval(() => request({ type: 'output', relay, action: 'keep' }), kKeepAliveMs) };
  }

  function letGo() {
    if (!held) return;
    clearInterval(held.timer);
    request({ type: 'output', relay: held.relay, action: 'release' });
    held = null;
    byId('output-hold').classList.remove('held');
  }

  // A refused keep-alive means the output was returned already: stop holding.
  function outputRefused() {
    if (!held) return;
    clearInterval(held.timer);
    held = null;
    byId('output-hold').classList.remove('held');
  }

  function pulseOutput() {
    const relay = byId('guide-relay').textContent;
    if (relay) request({ type: 'output', relay, action: 'pulse' });
  }

  const hold = byId('output-hold');
  hold.addEventListener('pointerdown', holdOutput);
  for (const ending of ['pointerup', 'pointercancel', 'lostpointercapture']) hold.addEventListener(ending, letGo);
  hold.addEventListener('contextmenu', (event) => event.preventDefault());
  byId('output-pulse').addEventListener('click', pulseOutput);
  document.addEventListener('visibilitychange', () => { if (document.hidden) letGo(); });
  window.addEventListener('pagehide', letGo);

  if ('speechSynthesis' in window) {
    byId('speech').addEventListener('click', toggleSpeech);
  } else {
    byId('speech').disabled = true;
    byId('speech').textContent = '音声なし';
  }
  byId('progress').addEventListener('click', toggleUnchecked);
  byId('next-check').addEventListener('click', () => request({ type: 'next' }));
  byId('guide-marks').addEventListener('click', markAwaited);
  byId('unchecked-list').addEventListener('click', guideTapped);
  byId('name-form').addEventListener('submit', sendName);
  byId('name-choices').addEventListener('click', nameChosen);
  byId('rename').addEventListener('click', askName);
  byId('done-list').addEventListener('click', doneTapped);
  byId('done-mark').addEventListener('submit', markDoneFailed);
  byId('done-close').addEventListener('click', () => { byId('done-mark').hidden = true; });
  document.addEventListener('click', startAudio, { capture: true });
  // A network that vanished does not always close the socket: silence does.
  setInterval(() => {
    if (socket && socket.readyState === WebSocket.OPEN && Date.now() - lastHeard > kSilentMs) lost();
  }, 1000);
  connect();
})();
