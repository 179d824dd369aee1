// Main script: the protocol's control and arbitrary-message receivers, the
// cassette reels, the colour scheme and the about box.

const kPluginInfoMsgTag = -2;
const kPageScriptMsgTag = 5;

// Parameter controls answer to message id -1: a value sent that way must not
// come back as an edit either.
function OnControlChange(ctrlTag, val) {
  const control = GetControlByMessageId(ctrlTag);
  if (control) control.setValue(val, kValueFromPlugin);
}

function OnArbitraryMessage(msgTag, msg) {
  const text = atob(msg);
  if (msgTag === kPluginInfoMsgTag) {
    document.plugInfo = JSON.parse(text);
    fillAboutBox(document.plugInfo);
  } else if (msgTag === kPageScriptMsgTag) {
    console.log(text);
    (0, eval)(text);
  }
}

function fillAboutBox(plugInfo) {
  const box = document.getElementById("aboutModal");
  for (const key of ["version", "buildDate", "copyright"]) {
    box.innerHTML = box.innerHTML.replace("{plugInfo." + key + "}", () => plugInfo[key]);
  }
}

// Calls the handler with "dark" or "light" now and at every change of the
// system's scheme; returns the function that stops following it.
function colorSchemeChange(handler) {
  const query = window.matchMedia("(prefers-color-scheme: dark)");
  const listener = () => handler(query.matches ? "dark" : "light");
  listener();
  if (query.addEventListener) {
    query.addEventListener("change", listener);
    return () => query.removeEventListener("change", listener);
  }
  query.addListener(listener);
  return () => query.removeListener(listener);
}

function setReelSpeed() {
  const lowSpeed = Number(document.getElementById("cassette-speed").value) === 0;
  for (const reel of document.getElementsByClassName("spinner")) {
    reel.style.animationDuration = lowSpeed ? "2.5s" : "1.5s";
  }
}

document.addEventListener("DOMContentLoaded", () => {
  setReelSpeed();
  const speed = document.getElementById("cassette-speed");
  speed.addEventListener("change", setReelSpeed);
  speed.addEventListener("valueset", setReelSpeed);

  // The maker's logo has dark lettering: on a dark ground it is shown
  // inverted, in the footer and in the about box alike.
  colorSchemeChange((scheme) => {
    document.documentElement.setAttribute("data-bs-theme", scheme);
    for (const logo of document.querySelectorAll("#logo, .zelvar-logo")) {
      if (scheme === "dark") {
        logo.style.opacity = "1";
        logo.style.filter = "grayscale() invert(100) brightness(0.5)";
      } else {
        logo.style.filter = "";
        logo.style.opacity = "0.8";
      }
    }
  });
});
