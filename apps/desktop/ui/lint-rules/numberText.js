// Money, shares, units and scores are written one way on every screen, by the
// functions of src/format.ts. This rule asks the type checker, not the names
// of methods: wherever a number-typed value would become text (a template
// literal, JSX, a string joined to it, `String(x)`, a method of the number
// itself), it is refused outside that file. A command's failure is text only
// through its component, so a `CommandFailure` made into text is refused the
// same way.
import ts from 'typescript';
import { ESLintUtils } from '@typescript-eslint/utils';

/** The attributes whose value the user reads as text. */
const textAttributes = new Set(['title', 'aria-label', 'aria-valuetext', 'alt', 'placeholder']);

const endsWithDollar = (node) => node.type === 'Literal' && typeof node.value === 'string' && node.value.endsWith('$');

export const numberTextRule = {
  meta: {
    type: 'problem',
    docs: { description: 'Numbers become text only in src/format.ts; a CommandFailure only through its component.' },
    schema: [],
    messages: {
      handMade: '{{what}} outside src/format.ts: write it with a function of that file (money, a share, units, a score or a bound).',
      failureText: 'A CommandFailure made into text: show it with <FailureNotice>.',
    },
  },
  create(context) {
    const services = ESLintUtils.getParserServices(context);
    const checker = services.program.getTypeChecker();
    const typeOf = (node) => checker.getBaseConstraintOfType(services.getTypeAtLocation(node)) ?? services.getTypeAtLocation(node);

    /** Whether some part of `type` (a member of a union, an element of a list) passes `one`. */
    const anyPart = (type, one, lists) => {
      if (type.isUnion()) return type.types.some((t) => anyPart(t, one, lists));
      if (lists && (checker.isArrayType(type) || checker.isTupleType(type))) return checker.getTypeArguments(type).some((t) => anyPart(t, one, lists));
      return one(type);
    };
    const number = (t) => (t.flags & (ts.TypeFlags.NumberLike | ts.TypeFlags.BigIntLike)) !== 0;
    // An instance of the class, not the class itself (whose statics make failures).
    const failure = (t) => (t.objectFlags & ts.ObjectFlags.Class) !== 0 && t.getSymbol()?.getName() === 'CommandFailure';
    // A list is written as its elements joined, so JSX and templates look inside it.
    const isNumber = (node, lists = false) => anyPart(typeOf(node), number, lists);
    const isFailure = (node, lists = false) => anyPart(typeOf(node), failure, lists);
    const reactNode = (t) => t.getSymbol()?.getName() === 'ReactElement' || t.aliasSymbol?.getName() === 'ReactNode';
    const isNode = (node) => anyPart(typeOf(node), reactNode, true);
    const takesNode = (node) => {
      const expected = checker.getContextualType(services.esTreeNodeToTSNodeMap.get(node));
      return expected !== undefined && anyPart(expected, reactNode, false);
    };
    const isString = (node) => anyPart(typeOf(node), (t) => (t.flags & ts.TypeFlags.StringLike) !== 0, false);

    /** Refuses `node` when it is a number or a failure about to be written as text. */
    const asText = (node, what) => {
      if (isFailure(node, true)) context.report({ node, messageId: 'failureText' });
      else if (isNumber(node, true)) context.report({ node, messageId: 'handMade', data: { what } });
    };
    const isGlobalString = (callee) => callee.type === 'Identifier' && callee.name === 'String' && context.sourceCode.getScope(callee).set.get('String') === undefined;

    return {
      TemplateLiteral(node) {
        for (const expression of node.expressions) asText(expression, 'A number in a template literal');
        if (node.quasis.some((q) => !q.tail && q.value.cooked?.endsWith('$'))) context.report({ node, messageId: 'handMade', data: { what: 'A "$" written before a figure' } });
      },
      JSXExpressionContainer(node) {
        const { parent, expression } = node;
        if (expression.type === 'JSXEmptyExpression') return;
        // A node passed on (`{children}`, a render function's answer) was
        // checked where its number entered; a prop that takes a node shows
        // what it is given.
        const shown = parent.type !== 'JSXAttribute' || textAttributes.has(parent.name.name) || takesNode(expression);
        if (shown && !isNode(expression)) asText(expression, 'A number in JSX');
      },
      BinaryExpression(node) {
        if (node.operator !== '+') return;
        if (endsWithDollar(node.left)) {
          context.report({ node, messageId: 'handMade', data: { what: 'A "$" joined to a figure' } });
          return;
        }
        if (isString(node.left)) asText(node.right, 'A number joined to a string');
        else if (isString(node.right)) asText(node.left, 'A number joined to a string');
      },
      AssignmentExpression(node) {
        if (node.operator === '+=' && isString(node.left)) asText(node.right, 'A number joined to a string');
      },
      CallExpression(node) {
        const { callee } = node;
        if (isGlobalString(callee) && node.arguments[0]) asText(node.arguments[0], 'String() of a number');
        if (callee.type !== 'MemberExpression') return;
        const method = callee.computed ? 'A method' : `.${callee.property.name}()`;
        if (isFailure(callee.object)) context.report({ node, messageId: 'failureText' });
        else if (isNumber(callee.object) && isString(node)) context.report({ node, messageId: 'handMade', data: { what: method } });
        else if (callee.object.type === 'Identifier' && callee.object.name === 'Intl' && !callee.computed && callee.property.name === 'NumberFormat') {
          context.report({ node, messageId: 'handMade', data: { what: 'Intl.NumberFormat' } });
        }
      },
      NewExpression(node) {
        const { callee } = node;
        if (callee.type === 'MemberExpression' && callee.object.type === 'Identifier' && callee.object.name === 'Intl' && callee.property.name === 'NumberFormat') {
          context.report({ node, messageId: 'handMade', data: { what: 'Intl.NumberFormat' } });
        }
      },
    };
  },
};
