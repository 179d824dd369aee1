// Parameters handling: the receivers the plug-in calls with script texts, the
// senders that post messages back through IPlugSendMsg, and the registry of
// parameter descriptions and controls.

const kParamDescriptionMsgTag = -1;

// Every parameter description received, in arrival order.
var parameters = [];
// Every control, in creation order.
var controls = [];

function AddControl(control) {
  controls.push(control);
  return control;
}

function GetControlByMessageId(id) {
  return controls.find((control) => Number(control.getMessageIdx()) === Number(id)) ?? null;
}

function GetControlByParamId(paramIdx) {
  return controls.find((control) => control.getParamIdx() === paramIdx) ?? null;
}

function GetParameterInfo(paramIdx, use) {
  const paramData = parameters.find((description) => description.id === paramIdx);
  if (paramData) use(paramData);
}

// Receivers, called by the plug-in.

function SPVFD(paramIdx, val) {
  console.log("paramIdx: " + paramIdx + " value:" + val);
  OnParamChange(paramIdx, val);
}

function SCVFD(ctrlTag, val) {
  OnControlChange(ctrlTag, val);
}

function SCMFD(ctrlTag, msgTag, msgSize, msg) {
  console.log("SCMFD ctrlTag: " + ctrlTag + " msgTag:" + msgTag + "msg:" + msg);
  if (msgTag === kParamDescriptionMsgTag) AddParameter(JSON.parse(atob(msg)));
}

function SAMFD(msgTag, dataSize, msg) {
  OnArbitraryMessage(msgTag, msg);
}

function SMMFD(statusByte, dataByte1, dataByte2) {
  console.log("Got MIDI Message " + statusByte + ":" + dataByte1 + ":" + dataByte2);
}

function SSMFD(offset, size, msg) {
  console.log("Got Sysex Message");
}

// A value from the plug-in moves the controls silently: it is never sent back
// as an edit. A control the user is dragging keeps its own value.
function OnParamChange(paramIdx, val) {
  for (const control of controls) {
    if (control.getParamIdx() === paramIdx && !control.isCaptured()) {
      control.setValue(val, kValueFromPlugin);
    }
  }
}

const controlClasses = {
  "knob": (element, paramData) =>
    new iRotatingKnob({ id: element.id, inputValueId: element.id + "-val", paramData }),
  "switch": (element, paramData) => new iSwitch({ id: element.id, paramData }),
  "draggable-input": (element, paramData) => new iDraggableInput({ id: element.id, paramData }),
  "select": (element, paramData) => new iSelect({ id: element.id, paramData }),
};

function AddParameter(paramData) {
  parameters.push(paramData);
  const element = [...document.querySelectorAll("[data-paramid]")]
    .find((candidate) => Number(candidate.dataset.paramid) === paramData.id);
  const build = element && controlClasses[element.dataset.controltype];
  if (build) AddControl(build(element, paramData));
  window.dispatchEvent(new CustomEvent("newparam", { detail: paramData }));
}

// Senders, posting to the plug-in.

function SPVFUI(paramIdx, value) {
  IPlugSendMsg({ "msg": "SPVFUI", "paramIdx": paramIdx, "value": value });
}

function BPCFUI(paramIdx) {
  IPlugSendMsg({ "msg": "BPCFUI", "paramIdx": paramIdx });
}

function EPCFUI(paramIdx) {
  IPlugSendMsg({ "msg": "EPCFUI", "paramIdx": paramIdx });
}

function SAMFUI(msgTag, ctrlTag = -1, data = 0) {
  console.log(data);
  IPlugSendMsg({ "msg": "SAMFUI", "msgTag": msgTag, "ctrlTag": ctrlTag, "data": btoa(data) });
}

function SMMFUI(statusByte, dataByte1, dataByte2) {
  IPlugSendMsg({ "msg": "SMMFUI", "statusByte": statusByte, "dataByte1": dataByte1, "dataByte2": dataByte2 });
}

function SSMFUI(data = 0) {
  IPlugSendMsg({ "msg": "SSMFUI", "data": data });
}

// The meters exist from the start; parameter controls follow their descriptions.
document.addEventListener("DOMContentLoaded", () => {
  for (const element of document.querySelectorAll("[data-messageid]")) {
    if (element.dataset.controltype !== "segment-meter") continue;
    AddControl(new iSegmentMeter({
      id: element.id,
      minVal: element.dataset.minval,
      maxVal: element.dataset.maxval,
      messageId: element.dataset.messageid,
    }));
  }
});
