// The radio buttons that share a group name on one timeline. At most one of them is selected;
// when the user selects another one the group sends "click" with itself as the target.
class mx.controls.RadioButtonGroup extends mx.events.EventDispatcher
{
    var name:String;
    var selectedRadio:mx.controls.RadioButton;

    private var radios:Array;

    function RadioButtonGroup(name:String)
    {
        super();
        this.name = name;
        this.radios = new Array();
    }

    // The group named `name` on `timeline`, made the first time a radio button asks for it.
    static function forName(timeline:MovieClip, name:String):mx.controls.RadioButtonGroup
    {
        var group = timeline[name];
        if (!(group instanceof mx.controls.RadioButtonGroup)) {
            group = new mx.controls.RadioButtonGroup(name);
            timeline[name] = group;
        }
        return group;
    }

    function addRadio(radio:mx.controls.RadioButton):Void
    {
        this.radios.push(radio);
    }

    function removeRadio(radio:mx.controls.RadioButton):Void
    {
        for (var i:Number = 0; i < this.radios.length; i++) {
            if (this.radios[i] == radio) {
                this.radios.splice(i, 1);
            }
        }
        if (this.selectedRadio == radio) {
            this.selectedRadio = undefined;
        }
    }

    // Selects `radio` and clears the others; tells the listeners only when the user did it.
    function select(radio:mx.controls.RadioButton, byUser:Boolean):Void
    {
        if (this.selectedRadio == radio) {
            return;
        }
        this.selectedRadio = radio;
        for (var i:Number = 0; i < this.radios.length; i++) {
            this.radios[i].showSelected(this.radios[i] == radio);
        }
        if (byUser) {
            this.dispatchEvent({type: "click", target: this});
        }
    }

    function deselect(radio:mx.controls.RadioButton):Void
    {
        if (this.selectedRadio == radio) {
            this.selectedRadio = undefined;
        }
        radio.showSelected(false);
    }

    // The radio `step` places after `radio` in the group, wrapping around at either end.
    function neighbour(radio:mx.controls.RadioButton, step:Number):mx.controls.RadioButton
    {
        var count:Number = this.radios.length;
        for (var i:Number = 0; i < count; i++) {
            if (this.radios[i] == radio) {
                return this.radios[(i + step + count) % count];
            }
        }
        return radio;
    }
}
