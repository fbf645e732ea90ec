// A nested frame of the page's own origin: it gets no bridge, and a message
// posted straight to the handler, without the run's token, is refused.
const handler = window.webkit.messageHandlers.tallyvaneIpc;
const report = (outcome) => parent.postMessage({ frame: outcome, bridge: typeof window.hostIpcObject }, '*');
handler
  .postMessage(JSON.stringify({ cmd: 'probe_echo', args: { from: 'frame' } }))
  .then(
    // A refusal comes as { error: text }, as every message text does.
    (reply) => report(reply && typeof reply.error === 'string' ? { err: reply.error } : { ok: reply }),
    (error) => report({ err: 'rejected: ' + String(error && error.message) }),
  );
