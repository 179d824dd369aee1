// Control classes: turn page elements into controls bound to a parameter
// (normalised values, sent to the plug-in when the user changes them) or to a
// meter.

const kDisplayLinear = 0;
const kDisplayLog = 1;
const kDisplayExp = 2;
const kDisplaySquared = 3;
const kDisplaySquareRoot = 4;
const kDisplayCubed = 5;
const kDisplayCubeRoot = 6;

// The exponent each power display raises the normalised value to on its way
// to the plain value. Names and exponents pair as the framework pairs them,
// not as the names suggest: "squared" takes 0.5, "square root" 2, "cubed"
// 0.3 (not a third) and "cube root" 3.
const kDisplayPowers = {
  [kDisplaySquared]: 0.5,
  [kDisplaySquareRoot]: 2,
  [kDisplayCubed]: 0.3,
  [kDisplayCubeRoot]: 3,
};

// Where a new value comes from: only the user's own edits go to the plug-in.
const kValueFromUser = "user";
const kValueFromPlugin = "plugin";

// A typed text that is no number counts as 0.
function typedNumber(text) {
  const number = Number(text);
  return Number.isFinite(number) ? number : 0;
}

class iControl {
  constructor(options) {
    this._domElement = document.getElementById(options.id);
    this._value = options.value;
    this._captured = false;
    this._changeCallback = () => {};
    this._receiveMessage = options.messageId ?? -1;
    const paramData = options.paramData;
    if (paramData) {
      this._paramIdx = paramData.id;
      this._minVal = paramData.min;
      this._maxVal = paramData.max;
      this._defaultVal = paramData.default;
      // The steps per unit (1 / the parameter's step), what shown values are
      // rounded with.
      this._step = 1 / paramData.step;
      this._displayType = paramData.displayType;
      this._label = paramData.label;
      this._domElement.addEventListener("dblclick", () => this.setValue(this.toNormalized(this._defaultVal)));
    }
  }

  fromNormalized(value) {
    const min = this._minVal, max = this._maxVal;
    switch (this._displayType) {
      case kDisplayLinear:
        return min + (max - min) * value;
      case kDisplayLog: {
        const low = Math.max(min, 0.000001);
        return Math.exp(Math.log(low) + value * Math.log(max / low));
      }
      case kDisplayExp:
        return undefined;
      default:
        return min + Math.pow(value, kDisplayPowers[this._displayType]) * (max - min);
    }
  }

  toNormalized(plain) {
    const min = this._minVal, max = this._maxVal;
    switch (this._displayType) {
      case kDisplayLinear:
        return (plain - min) / (max - min);
      case kDisplayLog: {
        const low = Math.max(min, 0.000001);
        return (Math.log(plain) - Math.log(low)) / Math.log(max / low);
      }
      case kDisplayExp:
        return undefined;
      default:
        return Math.pow((plain - min) / (max - min), 1 / kDisplayPowers[this._displayType]);
    }
  }

  // A value that is no number (an unmapped display type) changes nothing.
  setValue(value, source = kValueFromUser) {
    if (typeof value !== "number" || Number.isNaN(value)) return;
    value = Math.min(1, Math.max(0, value));
    if (value === this._value) return;
    this._value = value;
    if (source === kValueFromUser) SPVFUI(this._paramIdx, this._value);
    this._changeCallback(this.fromNormalized(this._value));
  }

  getValue() { return this._value; }
  getParamIdx() { return this._paramIdx; }
  getMessageIdx() { return this._receiveMessage; }
  isCaptured() { return this._captured; }
  setChangeCallback(callback) { this._changeCallback = callback; }

  // The plain value rounded to the parameter's step, halves upwards.
  steppedPlainValue() {
    return Math.round(this.fromNormalized(this._value) * this._step) / this._step;
  }

  // A typed plain value, clamped to the range before it is mapped.
  typedValue(text) {
    const plain = Math.min(this._maxVal, Math.max(this._minVal, typedNumber(text)));
    return this.toNormalized(plain);
  }
}

class iDraggable extends iControl {
  constructor(options) {
    super(options);
    this._height = parseFloat(getComputedStyle(this._domElement).height);
    this._gearing = 4;
    this._start = { x: -1, y: -1 };
    const element = this._domElement;
    element.addEventListener("mouseover", () => { if (!this._captured) element.style.cursor = "ns-resize"; });
    element.addEventListener("mouseout", () => { if (!this._captured) element.style.cursor = "initial"; });
    element.addEventListener("mousedown", (event) => this.touchMouseStart(event));
    element.addEventListener("touchstart", (event) => this.touchMouseStart(event));
    document.addEventListener("mousemove", (event) => this.touchMouseMove(event));
    document.addEventListener("touchmove", (event) => this.touchMouseMove(event));
    document.addEventListener("mouseup", () => this.touchMouseUp());
    element.addEventListener("touchend", () => this.touchMouseUp());
  }

  // The pointer's position for a touch or a move with exactly the primary
  // button down, else null.
  static pointOf(event) {
    if (event.changedTouches) {
      const touch = event.changedTouches[0];
      return { x: touch.clientX, y: touch.clientY };
    }
    return event.buttons === 1 ? { x: event.clientX, y: event.clientY } : null;
  }

  touchMouseStart(event) {
    this._start = iDraggable.pointOf(event) ?? { x: -1, y: -1 };
    this._captured = true;
    this._domElement.classList.add("captured-control");
  }

  touchMouseMove(event) {
    if (!this._captured) return;
    const point = iDraggable.pointOf(event);
    if (!point) return;
    if (!event.changedTouches) event.preventDefault();
    const start = this._start;
    this._start = point;
    // Before its first value a control has nothing to add the movement to.
    if (this._value === undefined || Math.min(point.x, point.y, start.x, start.y) < 0) return;
    const delta = ((start.y - point.y) / this._height) * 0.5 / this._gearing;
    this.setValue(this._value + delta);
  }

  touchMouseUp() {
    this._captured = false;
    this._domElement.classList.remove("captured-control");
  }
}

class iRotatingKnob extends iDraggable {
  constructor(options) {
    super(options);
    const element = this._domElement;
    const pictureRoot = element.tagName.toLowerCase() === "object" ? element.contentDocument : element;
    this._rotator = pictureRoot.querySelector(".rotator");
    this._minAngle = -135;
    this._maxAngle = 135;
    this._angle = undefined;
    this._inputValue = document.getElementById(options.inputValueId);
    const box = this._inputValue;
    const applyTyped = () => this.setValue(this.typedValue(box.value));
    box.addEventListener("click", () => box.select());
    box.addEventListener("blur", applyTyped);
    box.addEventListener("keydown", (event) => { if (event.key === "Enter") applyTyped(); });
    this.updateKnob();
  }

  updateKnob() {
    const angle = this._minAngle + (this._maxAngle - this._minAngle) * this._value;
    this._angle = Math.min(this._maxAngle, Math.max(this._minAngle, angle));
    this._rotator.style.transform = "rotate(" + this._angle + "deg)";
  }

  setValue(value, source = kValueFromUser) {
    super.setValue(value, source);
    this.updateKnob();
    this._inputValue.value = this.steppedPlainValue();
  }
}

class iDraggableInput extends iDraggable {
  constructor(options) {
    super(options);
    const box = this._domElement;
    box.addEventListener("click", () => box.select());
    box.addEventListener("blur", () => this.setValue(this.typedValue(box.value)));
  }

  setValue(value, source = kValueFromUser) {
    super.setValue(value, source);
    this._domElement.value = this.steppedPlainValue();
  }
}

class iSwitch extends iControl {
  constructor(options) {
    super(options);
    this._domElement.addEventListener("click", () => {
      this.setValue(this._value === 0 ? 1 : 0);
      this.updateSwitch();
    });
  }

  updateSwitch() {
    this._domElement.checked = this._value === 1;
  }

  setValue(value, source = kValueFromUser) {
    super.setValue(value, source);
    this.updateSwitch();
  }
}

class iSelect extends iControl {
  constructor(options) {
    super(options);
    const select = this._domElement;
    select.addEventListener("change", () => {
      document.body.dispatchEvent(new MouseEvent("click", { bubbles: true }));
      this.setValue(this.toNormalized(Number(select.value)));
    });
  }

  // Setting the value selects the option without a change event; "valueset"
  // lets the page follow values that the plug-in sets.
  setValue(value, source = kValueFromUser) {
    super.setValue(value, source);
    this._domElement.value = String(Math.round(this.fromNormalized(this._value)));
    this._domElement.dispatchEvent(new CustomEvent("valueset"));
  }
}

class iText extends iControl {
  constructor(options) {
    super(options);
    const box = this._domElement;
    box.addEventListener("input", () => this.setValue(this.typedValue(box.value)));
  }

  setValue(value, source = kValueFromUser) {
    super.setValue(value, source);
    this._domElement.value = this.fromNormalized(this._value);
  }
}

class iSegmentMeter extends iControl {
  constructor(options) {
    super(options);
    this._minVal = Number(options.minVal);
    this._maxVal = Number(options.maxVal);
    this._value = this._minVal - 1;
    this._nrSegments = options.nrSegments ?? this._domElement.children.length;
    setInterval(() => this.updateMeter(), 10);
    setInterval(() => this.decayValue(), 100);
  }

  // Rises at once to any higher level, in whole units; lower ones only decay.
  setValue(value) {
    value = Math.floor(value);
    if (value > this._value) this._value = value;
    if (this._value > this._maxVal) this._value = this._maxVal;
  }

  updateMeter() {
    const segments = this._domElement.children;
    for (let i = 0; i < this._nrSegments && i < segments.length; ++i) {
      segments[i].classList.remove("meter-on");
      if (this._value >= Number(segments[i].dataset.value)) segments[i].classList.add("meter-on");
    }
  }

  decayValue() {
    if (this._value > this._minVal - 1) this._value -= 1;
  }
}
